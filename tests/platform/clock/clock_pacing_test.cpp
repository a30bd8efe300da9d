#include <gtest/gtest.h>

#include <ostream>

#include "platform/clock/pace_clock.h"

namespace kalbosh {
namespace {

TEST(TerminalPacing, MachineTimeRunsAtTheTimerRate) {
  PaceClock clock{1000, 5'000'000'000};
  EXPECT_EQ(dueNs(clock, 1000), 5'000'000'000);
  EXPECT_EQ(dueNs(clock, 1000 + kPitHz), 6'000'000'000);  // one second of cycles
  // A frame is 14'285'331.46 ns: it has passed only at the nanosecond after.
  EXPECT_EQ(dueNs(clock, 1000 + kFrameCycles), 5'000'000'000 + 14'285'332);
  EXPECT_EQ(cyclesAt(clock, 6'000'000'000), 1000 + kPitHz);
  EXPECT_EQ(cyclesAt(clock, 1'000), 1000u) << "before the origin: the origin";
}

TEST(TerminalPacing, StaysExactOverLongRuns) {
  PaceClock clock{0, 0};
  Cycles week = kPitHz * 3600 * 24 * 7;
  EXPECT_EQ(dueNs(clock, week), std::int64_t{3600} * 24 * 7 * 1'000'000'000);
  EXPECT_EQ(cyclesAt(clock, dueNs(clock, week)), week);
}

// A host that sleeps until a machine time is due and then asks which machine time it is must get
// that time back, never the cycle before it: else its wait for that time never ends.
struct RoundTrip {
  PaceClock clock;
  Cycles at;
  friend void PrintTo(const RoundTrip& r, std::ostream* os) {
    *os << "machine time " << r.at << " of a clock with " << r.clock.originCycles << " due at "
        << r.clock.originNs;
  }
};

class PacingRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PacingRoundTrip, TheMomentAMachineTimeIsDueGivesThatTimeAndNotBefore) {
  const auto [clock, at] = GetParam();
  const Nanoseconds due = dueNs(clock, at);
  EXPECT_EQ(cyclesAt(clock, due), at);
  EXPECT_EQ(cyclesAt(clock, due - 1), at - 1) << "a nanosecond earlier it is not yet due";
}

constexpr PaceClock kStarted{1000, 5'000'000'000};
constexpr PaceClock kLate{123'456'789'012, 98'765'432'101'234};  // a day's run, and a clock moved on
constexpr Cycles kDay = kPitHz * 3600 * 24;

INSTANTIATE_TEST_SUITE_P(Times, PacingRoundTrip,
                         ::testing::Values(RoundTrip{{0, 0}, 1}, RoundTrip{{0, 0}, kPlayerTickCycles},
                                           RoundTrip{{0, 0}, kFrameCycles},
                                           RoundTrip{{0, 0},
                                                     596'591},  // a whole number of nanoseconds: 500 ms
                                           RoundTrip{{0, 0}, kPitHz}, RoundTrip{kStarted, 1001},
                                           RoundTrip{kStarted, 1000 + 5'244'928},
                                           RoundTrip{kStarted, 1000 + kPlayerTickCycles * 990},
                                           RoundTrip{kLate, kLate.originCycles + 1},
                                           RoundTrip{kLate, kLate.originCycles + kPlayerTickCycles},
                                           RoundTrip{kLate, kLate.originCycles + kDay + 17},
                                           RoundTrip{kLate, kLate.originCycles + 7 * kDay + kFrameCycles}));

TEST(TerminalPacing, SmallLagIsMadeUpLargeLagIsDropped) {
  PaceClock clock{0, 0};
  Cycles now = kPitHz;  // due at 1 s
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
