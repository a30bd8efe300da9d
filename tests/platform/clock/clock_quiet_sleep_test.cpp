// When a paced host may sleep past the frames of a key-poll loop, and for how long.
#include <gtest/gtest.h>

#include <limits>

#include "platform/clock/quiet_sleep.h"

namespace kalbosh {
namespace {

constexpr Cycles kNothingDue = std::numeric_limits<Cycles>::max();
constexpr Nanoseconds kMs = 1'000'000;
const PaceClock kClock{0, 1'000'000'000};  // machine time 0 is due at 1 s

Cycles cyclesOfMs(std::int64_t ms) { return static_cast<Cycles>(nsToCycles(ms * kMs)); }

struct SleepCase {
  const char* what;
  std::int64_t stillForMs;  // the page and palette stood still this long before the frame
  Cycles steadyIn;          // the console's next change, this many cycles after the frame
  bool keyPolled;
  std::int64_t sleepMs;  // past the frame's own due time; -1: until the frame before the change
};

class QuietSleep : public ::testing::TestWithParam<SleepCase> {};

TEST_P(QuietSleep, SleepsOnlyThroughWhatIsStill) {
  const SleepCase& c = GetParam();
  const Cycles now = 100 * kPitHz;
  const Cycles steady = c.steadyIn == kNothingDue ? kNothingDue : now + c.steadyIn;
  const Nanoseconds due = dueNs(kClock, now);
  const Nanoseconds until =
      quietSleepUntil(kClock, {now, now - cyclesOfMs(c.stillForMs), steady, c.keyPolled});
  if (c.sleepMs < 0) {
    EXPECT_EQ(until, dueNs(kClock, steady - kFrameCycles)) << c.what;
  } else {
    EXPECT_NEAR(static_cast<double>(until - due), static_cast<double>(c.sleepMs * kMs), 1e4) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietSleep,
    ::testing::Values(
        SleepCase{"a title still for long: the longest sleep", 5000, kNothingDue, true, 500},
        SleepCase{"still for 300 ms: a sleep as long as that", 300, kNothingDue, true, 300},
        SleepCase{"a flicker that changed 100 ms ago: paced", 100, kNothingDue, true, 0},
        SleepCase{"just changed: paced", 0, kNothingDue, true, 0},
        SleepCase{"no key polled (a pause, a drawing): paced", 5000, kNothingDue, false, 0},
        SleepCase{"a tone sounds: paced", 5000, 0, true, 0},
        SleepCase{"a blink phase in 10 frames: until the frame before it", 5000, 10 * kFrameCycles, true, -1},
        SleepCase{"a blink phase at the next frame: paced", 5000, kFrameCycles, true, 0},
        SleepCase{"a blink phase far off: the longest sleep", 5000, 100 * kFrameCycles, true, 500}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST(QuietSleepWake, FramesJustPastTheWakeAreRunThroughLaterOnesPaced) {
  const Nanoseconds woke = 5'000 * kMs;
  EXPECT_TRUE(skipped(woke - 400 * kMs, woke)) << "slept past";
  EXPECT_TRUE(skipped(woke + kWakeSlackNs / 2, woke)) << "reached by the step that crossed the wake";
  EXPECT_FALSE(skipped(woke + 10 * kMs, woke)) << "the next frame is paced";
  EXPECT_FALSE(skipped(0, kNeverWoke)) << "before any sleep everything is paced";
}

TEST(QuietSleepWake, AStandStillAfterTheSleepKeepsTheSkippedTimeSkipped) {
  PaceClock clock{0, 0};
  Nanoseconds woke = dueNs(clock, 30 * kFrameCycles);  // slept past 30 frames
  standStill(clock, woke, 2'000 * kMs);                // stopped at frame 10 of the run through
  EXPECT_TRUE(skipped(dueNs(clock, 10 * kFrameCycles), woke)) << "the rest is still run through";
  EXPECT_TRUE(skipped(dueNs(clock, 30 * kFrameCycles), woke));
  EXPECT_FALSE(skipped(dueNs(clock, 32 * kFrameCycles), woke)) << "past the sleep: paced";
}

}  // namespace
}  // namespace kalbosh
