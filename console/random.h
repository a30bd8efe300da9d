#pragma once
// The 24-bit random generator and its reseed from the time of day.

#include <cstdint>

#include "console/ports.h"

namespace kalbosh {

inline constexpr std::uint32_t kRandomStartState = 327680;   // 5 x 65536
inline constexpr std::uint32_t kRandomStateMask = 0xFFFFFF;  // the state has 24 bits

// Steps the state; returns state / 2^24.
float nextRandomUnit(std::uint32_t& state);

// Folds the seconds since midnight into bits 8..23 of the state; the low byte stays.
void reseedRandom(std::uint32_t& state, const TimeOfDay& time);

}  // namespace kalbosh
