/*
 * Holds a clock that ties one machine time to one real time to its rate, and checks what moves
 * that tie: lag beyond a bound, and a stand still. Each test starts from its own clock, so none
 * depends on another.
 */
#include <gtest/gtest.h>

#include "platform/clock/pace_clock.h"

namespace kalbosh {
namespace {

TEST(TerminalPacing, MachineTimeRunsAtTheTimerRate) {
  PaceClock clock{1000, 5'000'000'000};
  EXPECT_EQ(dueNs(clock, 1000), 5'000'000'000);
  EXPECT_EQ(dueNs(clock, 1000 + kPitHz), 6'000'000'000);                     // one second of cycles
  EXPECT_EQ(dueNs(clock, 1000 + kFrameCycles), 5'000'000'000 + 14'285'331);  // a frame, ~14.3 ms
  EXPECT_EQ(cyclesAt(clock, 6'000'000'000), 1000 + kPitHz);
  // Without the clamp, 5 s before the origin would come out some 5.97 million cycles below 1000.
  EXPECT_EQ(cyclesAt(clock, 1'000), 1000u) << "before the origin: the origin";
}

TEST(TerminalPacing, StaysExactOverLongRuns) {
  PaceClock clock{0, 0};
  Cycles week = kPitHz * 3600 * 24 * 7;
  EXPECT_EQ(dueNs(clock, week), std::int64_t{3600} * 24 * 7 * 1'000'000'000);
  EXPECT_EQ(cyclesAt(clock, dueNs(clock, week)), week);
}

TEST(TerminalPacing, SmallLagIsMadeUpLargeLagIsDropped) {
  PaceClock clock{0, 0};
  Cycles now = kPitHz;  // due at 1 s
  // The lag is exactly the bound here, which still counts as within it; the clock must come out
  // unchanged for the next call, whose lag is 2 s.
  boundLag(clock, now, 1'000'000'000 + kMaxLagNs);
  EXPECT_EQ(dueNs(clock, now), 1'000'000'000) << "within the bound machine time keeps its schedule";
  boundLag(clock, now, 3'000'000'000);
  EXPECT_EQ(dueNs(clock, now), 3'000'000'000) << "beyond it, machine time jumps to real time";
  EXPECT_EQ(dueNs(clock, now + kPitHz), 4'000'000'000);
}

TEST(TerminalPacing, StandingStillShiftsEverythingLater) {
  PaceClock clock{0, 0};
  standStill(clock, 2'500'000'000);
  EXPECT_EQ(dueNs(clock, kPitHz), 3'500'000'000);
}

}  // namespace
}  // namespace kalbosh
