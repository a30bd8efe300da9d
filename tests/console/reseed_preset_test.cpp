// A reseed a host presets (a friend's challenge): the next reseed takes that state whole, at the
// usual cost, once; the reseed after it folds in the time of day again.

#include <gtest/gtest.h>

#include "tests/support/fake_ports.h"

namespace kalbosh::testing {
namespace {

TEST(PresetReseed, TakesTheStateOnceThenTheClockAgain) {
  FakeMachine m;
  FakeMachine plain;
  m.host.time = plain.host.time = TimeOfDay{12, 0, 0, 50};
  m.console.presetNextReseed(0x123456);
  m.console.reseedFromClock();
  plain.console.reseedFromClock();
  EXPECT_EQ(m.console.randomState(), 0x123456u);
  EXPECT_EQ(m.console.now(), plain.console.now());  // the same cost as a reseed from the clock

  m.console.randomUnit();
  const std::uint32_t lowByte = m.console.randomState() & 0xFF;
  m.console.reseedFromClock();
  EXPECT_EQ(m.console.randomState(), 0x58F500u | lowByte);
}

TEST(PresetReseed, KeepsTwentyFourBitsAndTheLastOneSetWins) {
  FakeMachine m;
  m.console.presetNextReseed(0x111111);
  m.console.presetNextReseed(0xFF654321);
  m.console.reseedFromClock();
  EXPECT_EQ(m.console.randomState(), 0x654321u);
}

}  // namespace
}  // namespace kalbosh::testing
