#pragma once
// What each console operation costs in machine time. These make the waiting loops run at the
// pace of the old machine: they set how long a pauseLoop lasts and how fast the prompts flicker.

#include "console/machine_time.h"

namespace kalbosh::cost {

// About 3.4 us a character: a screen write through the BIOS on an AT-class machine.
inline constexpr Cycles character = 4;
// Setting colours or the cursor, binding a key: a few BIOS calls.
inline constexpr Cycles setColours = 12;
inline constexpr Cycles moveCursor = 12;
inline constexpr Cycles bindFunctionKey = 24;
// A keyboard check is the slow part of a polling loop: with the re-bind, a pass of the title
// loop comes to about 0.1 ms.
inline constexpr Cycles pollKey = 96;
inline constexpr Cycles waitKey = 96;
// A palette write waits for the display's retrace register; about 20 us.
inline constexpr Cycles setPaletteEntry = 24;
inline constexpr Cycles clearScreen = 2000;
inline constexpr Cycles setTextMode = 2000;
inline constexpr Cycles cursorReport = 4;
inline constexpr Cycles playTone = 24;
// 60 cycles (50 us) a pass: pauseLoop of 2000 takes 120000 cycles, about a tenth of a second,
// the length the celebration's frames were made for.
inline constexpr Cycles pausePass = 60;
inline constexpr Cycles randomUnit = 12;
inline constexpr Cycles reseed = 24;
inline constexpr Cycles dataItem = 12;
// A picture is a disk read: 4000 bytes at about 1 ms a kilobyte.
inline constexpr Cycles loadImageBase = 2400;
inline constexpr Cycles loadImagePerKilobyte = 1200;
inline constexpr Cycles reset = 200;
// The error report's pause before it forgets the keys typed so far: two clock ticks.
inline constexpr Cycles errorReportPause = 2 * kClockTickCycles;

}  // namespace kalbosh::cost
