// The runner's host driven by hand: the script's clock, idle, the cursor in the pending wrap and
// the stop of a cut tone, which the program itself never shows at its title.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "console/text_console_test_access.h"
#include "hosts/headless/headless_host.h"
#include "shell/run_shell.h"

namespace kalbosh {
namespace {

std::vector<ScriptCommand> parse(std::string_view text) {
  std::vector<ScriptCommand> commands;
  ScriptError error{};
  EXPECT_TRUE(parseScript(text, commands, error)) << error.message;
  return commands;
}

struct HostRun {
  explicit HostRun(std::string_view script) : host(parse(script), out) { host.attach(console); }
  // Runs `action` on the console; true when the script ran out on the way.
  template <class Action>
  bool doing(Action&& action) {
    try {
      action();
    } catch (const ScriptDone&) {
      return true;
    }
    return false;
  }
  std::ostringstream out;
  HeadlessHost host;
  TextConsole console{Ports{host, host, host, host}, programConsoleOptions()};
};

TEST(RunnerHost, TimeOfDayStartsAtMidnightAndRunsWithMachineTime) {
  HostRun r("wait 100000\n");
  const TimeOfDay zero = r.host.timeOfDay(0);
  EXPECT_EQ(zero.hours + zero.minutes + zero.seconds + zero.hundredths, 0);
  const TimeOfDay t = r.host.timeOfDay(3661 * kPitHz + kPitHz / 2);
  EXPECT_EQ(t.hours, 1);
  EXPECT_EQ(t.minutes, 1);
  EXPECT_EQ(t.seconds, 1);
  EXPECT_EQ(t.hundredths, 50);
}

TEST(RunnerHost, ClockHoldsTheTimeOfDayStill) {
  HostRun r("clock 12:00:00.50\nwait 100000\n");
  r.console.advance(2 * kFrameCycles);
  r.console.reseedFromClock();
  EXPECT_EQ(r.console.randomState(), 0x58F500u);
  r.console.advance(50 * kPitHz);
  TextConsoleTestAccess::setRandomState(r.console, 0x123456);
  r.console.reseedFromClock();
  EXPECT_EQ(r.console.randomState(), 0x58F556u);
}

TEST(RunnerHost, IdleWaitsUntilTheProgramAsksForAKeyWithTheQueueEmpty) {
  HostRun r("key a\nidle\ncursor\n");
  r.console.setTextMode();
  r.console.advance(5 * kFrameCycles);
  EXPECT_EQ(r.console.pollKey(), "a");  // the key was waiting: no idle yet
  r.console.printText("xyz");
  r.console.advance(5 * kFrameCycles);
  EXPECT_EQ(r.out.str(), "");
  EXPECT_TRUE(r.doing([&] { r.console.pollKey(); }));
  EXPECT_EQ(r.out.str(), "cursor 1 4\nrunning\n");
}

TEST(RunnerHost, IdleIsMetByAWaitKeyToo) {
  HostRun r("idle\ncursor\nwait 1000\nkey b\n");
  r.console.setTextMode();
  r.console.printText("q");
  std::string got;
  EXPECT_TRUE(r.doing([&] { got = r.console.waitKey(); }));
  EXPECT_EQ(r.out.str(), "cursor 1 2\nrunning\n");
}

TEST(RunnerHost, KeysOfTheScriptReachWaitKeyAtTheirTime) {
  HostRun r("wait 1000\nkey b\nwait 1000\n");
  r.console.setTextMode();
  EXPECT_EQ(r.console.waitKey(), "b");
  EXPECT_GE(r.console.now(), kPitHz);
  EXPECT_LT(r.console.now(), kPitHz + kFrameCycles);
}

TEST(RunnerHost, CursorShowsColumn81InThePendingWrap) {
  HostRun r("wait 100\ncursor\n");
  r.console.setTextMode();
  r.console.moveCursor(24, 1);
  r.console.printText(std::string(80, '-'));
  EXPECT_TRUE(r.doing([&] { r.console.advance(kPitHz); }));
  EXPECT_EQ(r.out.str(), "cursor 24 81\nrunning\n");
}

TEST(RunnerHost, TonesListsStartsAndTheStopThatCutATone) {
  HostRun r("wait 200\ntones\nwait 1000\ntones\n");
  r.console.setTextMode();
  r.console.playTone(440, 16);  // 528 player ticks
  r.console.playTone(29999, 4);
  r.console.advance(cyclesFromMilliseconds(100));
  r.console.playTone(440, 0);  // cuts the sounding tone and the waiting rest
  const Cycles cutAt = r.console.now();
  r.console.playTone(777, 1);
  EXPECT_TRUE(r.doing([&] { r.console.advance(2 * kPitHz); }));
  std::istringstream lines(r.out.str());
  std::string first, second, third, fourth;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, third);
  std::getline(lines, fourth);
  long start = -1, length = 0, divisor = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "tone %ld %ld %ld", &start, &length, &divisor), 3) << first;
  EXPECT_EQ(length, 528);
  EXPECT_EQ(divisor, 2711);
  EXPECT_EQ(second, "stop " + std::to_string(cutAt / kPlayerTickCycles));
  long start2 = -1;
  ASSERT_EQ(std::sscanf(third.c_str(), "tone %ld 33 1535", &start2), 1) << third;
  EXPECT_GT(start2, start);
  // A player that runs dry cuts nothing, so it gives no stop line.
  EXPECT_EQ(fourth, "running");
}

}  // namespace
}  // namespace kalbosh
