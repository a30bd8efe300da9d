/*
 * Pins the conversions between timer cycles, frames at a given rate and nanoseconds to exact
 * values, for a single unit and for a whole year, and checks a sleep against the clock it waits
 * on.
 */
#include <gtest/gtest.h>

#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

TEST(ClockConversion, SpansEitherWayAtTheTimerRate) {
  const std::int64_t second = std::int64_t(kPitHz);
  EXPECT_EQ(cyclesToNs(second), 1'000'000'000);
  EXPECT_EQ(nsToCycles(1'000'000'000), second);
  EXPECT_EQ(cyclesToNs(-second), -1'000'000'000) << "a span may run backwards";
  // 1 ms is about 1193.18 cycles; rounding down would give -1194 here.
  EXPECT_EQ(nsToCycles(-1'000'000), -1193) << "toward zero";
  EXPECT_EQ(cyclesToNs(1), 838) << "toward zero";
  const std::int64_t year = second * 3600 * 24 * 365;  // ten to the nine times it outgrows 64 bits
  EXPECT_EQ(cyclesToNs(year), std::int64_t{3600} * 24 * 365 * 1'000'000'000);
  EXPECT_EQ(nsToCycles(std::int64_t{3600} * 24 * 365 * 1'000'000'000), year);
}

TEST(ClockConversion, FramesAtTheirRate) {
  EXPECT_EQ(framesToNs(48, 48000), 1'000'000);
  EXPECT_EQ(framesToNs(1, 48000), 20'833);
  EXPECT_EQ(framesToNs(std::int64_t{48000} * 3600 * 24 * 365, 48000),
            std::int64_t{3600} * 24 * 365 * 1'000'000'000);
}

// The sleep takes a point on the same clock, not a length; it may end late but not early.
TEST(ClockConversion, TheMonotonicClockNeverGoesBack) {
  const Nanoseconds a = monotonicNs();
  sleepUntilNs(a + 1'000'000);
  EXPECT_GE(monotonicNs(), a + 1'000'000);
}

}  // namespace
}  // namespace kalbosh
