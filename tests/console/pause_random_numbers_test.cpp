// pauseLoop, the random generator with its reseed, and the two conversions to whole numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "console/random.h"
#include "console/text_console_test_access.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

// Checks the console's timing loop by the counter it leaves and the machine time it spends, the
// random generator by exact values, its reseed by the time of day set on the fake host, and the
// two conversions by tables of cases. The generator keeps a 24-bit state and returns state /
// 16777216, so the expected values are written as whole numbers over 2^24. The generator tests
// build machines of their own because a draw moves the state on.
struct PauseCase {
  float limit;
  float counterAfter;
  int passes;
};

class PauseLoop : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseLoop, CountsFromOnePastTheLimit) {
  FakeMachine m;
  // A start value that the loop must overwrite: counting begins at 1 whatever the caller's
  // variable holds.
  float counter = -7;
  const Cycles before = m.console.now();
  m.console.pauseLoop(GetParam().limit, counter);
  EXPECT_EQ(counter, GetParam().counterAfter);
  // Machine time grows with the passes made, and nothing else.
  const Cycles spent = m.console.now() - before;
  // A loop with limit 1 on a fresh machine gives the cost of one pass. A case with 0 passes must
  // then cost no time at all.
  FakeMachine one;
  float c = 0;
  const Cycles onePassStart = one.console.now();
  one.console.pauseLoop(1, c);
  const Cycles perPass = one.console.now() - onePassStart;
  EXPECT_EQ(spent, perPass * static_cast<Cycles>(GetParam().passes));
}

// The counter starts at 1 and a pass is made while it is not past the limit, so 0.5, 0 and -3 make
// none and leave 1.
INSTANTIATE_TEST_SUITE_P(Limits, PauseLoop,
                         ::testing::Values(PauseCase{2000, 2001, 2000}, PauseCase{1, 2, 1},
                                           PauseCase{1200, 1201, 1200}, PauseCase{5200, 5201, 5200},
                                           PauseCase{0.5f, 1, 0}, PauseCase{0, 1, 0}, PauseCase{-3, 1, 0}));

TEST(PauseLoop, TwoThousandPassesTakeAboutATenthOfASecondOfMachineTime) {
  FakeMachine m;
  float counter = 0;
  const Cycles before = m.console.now();
  m.console.pauseLoop(2000, counter);
  const double seconds = static_cast<double>(m.console.now() - before) / kPitHz;
  EXPECT_GT(seconds, 0.07);
  EXPECT_LT(seconds, 0.14);
}

TEST(RandomUnit, FirstFiveValuesFromProgramStart) {
  FakeMachine m;
  EXPECT_EQ(m.console.randomState(), 327680u);
  // Each step is x * 16598013 + 12820163 modulo 2^24; from 327680 the product leaves 15794176, and
  // 28614339 - 16777216 = 11837123.
  const double expected[] = {11837123, 8949370, 9722709, 4858052, 5065847};
  for (double e : expected) EXPECT_EQ(m.console.randomUnit(), static_cast<float>(e / 16777216.0));
}

TEST(RandomUnit, FromStateZero) {
  FakeMachine m;
  TextConsoleTestAccess::setRandomState(m.console, 0);
  EXPECT_EQ(m.console.randomUnit(), static_cast<float>(12820163 / 16777216.0));
}

TEST(RandomUnit, LargestValueIsBelowOne) {
  // The state before 0xFFFFFF: invert x -> x * 16598013 + 12820163 modulo 2^24.
  std::uint32_t inverse = 16598013;
  // Each round doubles the number of correct low bits. An odd number is its own inverse modulo 8,
  // so 3 bits grow to 6, 12 and 24 in three rounds; the mask keeps the modulus at 2^24.
  for (int i = 0; i < 5; ++i) inverse = (inverse * (2 - 16598013u * inverse)) & 0xFFFFFF;
  const std::uint32_t before = ((0xFFFFFFu - 12820163u) * static_cast<std::uint64_t>(inverse)) & 0xFFFFFF;
  FakeMachine m;
  TextConsoleTestAccess::setRandomState(m.console, before);
  const float v = m.console.randomUnit();
  EXPECT_EQ(m.console.randomState(), 0xFFFFFFu);
  EXPECT_LT(v, 1.0f);
  EXPECT_EQ(v, static_cast<float>(16777215 / 16777216.0));
}

TEST(ReseedFromClock, WorkedExampleAtNoonAndAHalfSecond) {
  FakeMachine m;
  m.host.time = TimeOfDay{12, 0, 0, 50};
  m.console.reseedFromClock();
  // The start state 327680 is 0x050000, so its low byte 00 stays and the upper 16 bits become
  // 0x58F5.
  EXPECT_EQ(m.console.randomState(), 0x58F500u);
  EXPECT_EQ(m.console.randomUnit(), static_cast<float>(13418435 / 16777216.0));
}

TEST(ReseedFromClock, KeepsTheLowByte) {
  FakeMachine m;
  TextConsoleTestAccess::setRandomState(m.console, 0xABCD42);
  m.host.time = TimeOfDay{12, 0, 0, 50};
  m.console.reseedFromClock();
  EXPECT_EQ(m.console.randomState(), 0x58F542u);
}

TEST(ReseedFromClock, AtMidnightOnlyTheLowByteRemains) {
  FakeMachine m;
  TextConsoleTestAccess::setRandomState(m.console, 0xABCDEF);
  m.host.time = TimeOfDay{0, 0, 0, 0};
  m.console.reseedFromClock();
  EXPECT_EQ(m.console.randomState(), 0xEFu);
}

TEST(ReseedFromClock, ResetOfProgramStateLeavesTheSequenceAlone) {
  FakeMachine a, b;
  // One draw on both machines takes them off the start state, so a reset that restored it would
  // show in the next draw.
  a.console.randomUnit();
  b.console.randomUnit();
  a.console.resetProgramState();
  EXPECT_EQ(a.console.randomUnit(), b.console.randomUnit());
}

struct RoundCase {
  long double x;
  int whole;
};

class RoundToInteger : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToInteger, NearestHalfwayToEven) { EXPECT_EQ(roundToInteger(GetParam().x), GetParam().whole); }

// The halves go to the even neighbour, up for 1.5 and down for 2.5; the last two cases are the
// ends of the 16-bit range.
INSTANTIATE_TEST_SUITE_P(Table, RoundToInteger,
                         ::testing::Values(RoundCase{0.5L, 0}, RoundCase{1.5L, 2}, RoundCase{2.5L, 2},
                                           RoundCase{3.5L, 4}, RoundCase{-2.5L, -2}, RoundCase{258.5L, 258},
                                           RoundCase{-0.5L, 0}, RoundCase{-1.5L, -2}, RoundCase{2.4999L, 2},
                                           RoundCase{2.5000001L, 3}, RoundCase{0.49999997L, 0},
                                           RoundCase{-2.7L, -3}, RoundCase{32767.0L, 32767},
                                           RoundCase{-32768.0L, -32768}));

TEST(RoundToInteger, WorksOnTheExactIntermediate) {
  // 0.1f + 0.4f rounded to a single would be 0.5 (giving 0); the wider sum is above a half.
  const long double wide = static_cast<long double>(0.1f) + static_cast<long double>(0.4f);
  EXPECT_GT(wide, 0.5L);
  EXPECT_EQ(roundToInteger(wide), 1);
}

struct FloorCase {
  long double x;
  float whole;
};

class FloorToWhole : public ::testing::TestWithParam<FloorCase> {};

// Not a cut at the point: -2.5 gives -3 and -0.5 gives -1, while the whole -2.0 stays.
TEST_P(FloorToWhole, TowardsMinusInfinity) { EXPECT_EQ(floorToWhole(GetParam().x), GetParam().whole); }

INSTANTIATE_TEST_SUITE_P(Table, FloorToWhole,
                         ::testing::Values(FloorCase{2.7L, 2}, FloorCase{-2.5L, -3}, FloorCase{-2.0L, -2},
                                           FloorCase{0.9999999L, 0}, FloorCase{-0.5L, -1}, FloorCase{0.0L, 0},
                                           // The largest random draw times 7, as the loss screen takes it.
                                           FloorCase{16777215.0L / 16777216.0L * 7.0L, 6}));

}  // namespace
}  // namespace kalbosh
