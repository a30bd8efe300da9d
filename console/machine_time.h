#pragma once
// The one clock everything runs on: cycles of the PC timer input.

#include <cstdint>

namespace kalbosh {

using Cycles = std::uint64_t;

inline constexpr Cycles kPitHz = 1193182;          // timer input cycles per second
inline constexpr Cycles kPlayerTickCycles = 2048;  // one step of the tone player (582.61 Hz)
inline constexpr Cycles kClockTickCycles = 65536;  // one tick of the time-of-day clock (18.2 Hz)
inline constexpr Cycles kFrameCycles = 17045;      // one display frame, about 70 per second

// Blink as the PC shows it: 16 frames on, 16 frames off.
inline constexpr Cycles kBlinkHalfPeriodCycles = 16 * kFrameCycles;

inline constexpr Cycles cyclesFromMilliseconds(std::uint64_t ms) { return (ms * kPitHz + 500) / 1000; }

}  // namespace kalbosh
