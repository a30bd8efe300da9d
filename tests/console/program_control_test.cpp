// The default error report, the reset of program state and the end of the program.
#include <gtest/gtest.h>

#include "console/text_console_test_access.h"
#include "program/program.h"
#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"
#include "tests/support/page_text.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::FakeMachine;
using testing::rowIsBlank;
using testing::trimmedRow;

// Checks how the console ends a program, by an error report or on request, and how it resets the
// program's state. The endings throw ProgramEnd, so the tests expect the exception and then read
// the page, the palette, the speaker's events and the hand-back of the display. The function here
// does nothing: it serves as an error trap whose address can be compared. The key that a report
// waits for is scheduled on the fake keyboard before the call, since the report does not end until
// it comes.
void noHandler(TextConsole&) {}

class ProgramControl : public ::testing::Test {
 protected:
  void SetUp() override { console.setTextMode(); }
  // An event with divisor 0 marks a stop of the speaker.
  std::vector<testing::FakeSpeaker::Event> stops() const {
    std::vector<testing::FakeSpeaker::Event> s;
    for (const auto& e : m.speaker.events)
      if (e.divisor == 0) s.push_back(e);
    return s;
  }
  FakeMachine m;
  TextConsole& console = m.console;
};

TEST_F(ProgramControl, DefaultReportShowsTheMessageWaitsForANewKeyAndEnds) {
  console.moveCursor(5, 1);
  console.printText("abc");
  console.setPaletteEntry(0, 4);
  console.playTone(440, 16);
  m.press({PcKey::character('x')});  // typed before: forgotten
  console.bindFunctionKey(1, "zz");
  m.press({PcKey::extended(scan::f1)});
  // Three seconds of machine time ahead, so that a report that took one of the earlier keys would
  // end too soon.
  const Cycles keyAt = console.now() + 3 * kPitHz;
  m.keys.at(keyAt, PcKey::character('y'));

  EXPECT_THROW(console.reportError(ConsoleError(error::fileNotFound), "title"), ProgramEnd);

  EXPECT_EQ(trimmedRow(console.page(), 5), "abc");
  const std::string message = trimmedRow(console.page(), 6);
  // rfind with position 0 tests for a beginning, so the location may follow without its exact form
  // being fixed.
  EXPECT_EQ(message.rfind("File not found", 0), 0u) << message;
  EXPECT_NE(message.find("title"), std::string::npos) << "the location follows the message: " << message;
  EXPECT_TRUE(rowIsBlank(console.page(), 7, 7));
  EXPECT_EQ(trimmedRow(console.page(), 8), "Hit any key to return to system");
  EXPECT_TRUE(rowIsBlank(console.page(), 9, 7));  // the key is not shown
  EXPECT_EQ(console.page().row, 9);
  EXPECT_EQ(console.page().column, 1);

  EXPECT_GE(console.now(), keyAt) << "only a key typed after the report ends it";
  // Has to be an ASSERT, because the next lines index the list. The stop must lie before the key:
  // the tone ends while the report waits, not with the program.
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_TRUE(stops()[0].cut);
  EXPECT_LT(stops()[0].at, keyAt);
  EXPECT_TRUE(m.display.handedBack);
  EXPECT_EQ(console.view().palette, kDefaultPalette);
  EXPECT_TRUE(console.ended());
}

TEST_F(ProgramControl, DefaultReportScrollsAtTheBottomLikeAnyOutput) {
  console.moveCursor(25, 1);
  console.printText("bottom");
  m.keys.at(console.now() + kPitHz, PcKey::character('y'));
  EXPECT_THROW(console.reportError(ConsoleError(error::illegalFunctionCall), "here"), ProgramEnd);
  EXPECT_EQ(trimmedRow(console.page(), 25), "bottom");
  // The message is written on row 24 and rises by three breaks, after itself, the blank line and
  // the prompt: 24 - 3 = 21.
  EXPECT_EQ(trimmedRow(console.page(), 21).rfind("Illegal function call", 0), 0u);
  EXPECT_TRUE(rowIsBlank(console.page(), 22, 7));
  EXPECT_EQ(trimmedRow(console.page(), 23), "Hit any key to return to system");
  EXPECT_TRUE(rowIsBlank(console.page(), 24, 7));
}

TEST_F(ProgramControl, EndProgramStopsTonesHandsBackAndWritesNothing) {
  console.setColours(14, 1);
  // Leaves the wrap pending in column 81, where the next character written would break the line
  // and move the cursor.
  console.moveCursor(12, 80);
  console.printText("!");
  console.setPaletteEntry(0, 4);
  console.playTone(440, 16);
  m.press({PcKey::character('k')});
  const Page before = console.page();
  const Cycles at = console.now();
  EXPECT_THROW(console.endProgram(), ProgramEnd);
  EXPECT_EQ(console.page().memory, before.memory);
  EXPECT_EQ(console.page().row, 12);
  EXPECT_EQ(console.page().column, 81);
  EXPECT_EQ(console.view().palette, kDefaultPalette);
  EXPECT_TRUE(m.display.handedBack);
  EXPECT_LT(console.now() - at, kPlayerTickCycles) << "no key is awaited";
  ASSERT_EQ(stops().size(), 1u);
  EXPECT_TRUE(stops()[0].cut);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
}

TEST_F(ProgramControl, ResetLeavesScreenColoursPaletteBoundTextsAndTypedKeys) {
  console.setColours(30, 1);
  console.moveCursor(3, 4);
  console.printText("kept");
  console.setPaletteEntry(0, 9);
  console.bindFunctionKey(1, "\xDB");
  m.press({PcKey::extended(scan::f1), PcKey::character('q')});
  // Both the trap and the running handler are set, so that the reset has something to clear beside
  // what it must keep.
  console.installErrorTrap(noHandler);
  console.enterHandler();
  const Page before = console.page();

  console.resetProgramState();

  EXPECT_EQ(console.page().memory, before.memory);
  EXPECT_EQ(console.page().row, 3);
  EXPECT_EQ(console.page().column, 8);
  EXPECT_EQ(console.page().attribute, attributeOf(30, 1));
  EXPECT_EQ(console.view().palette[0], 9);
  EXPECT_EQ(console.errorTrap(), nullptr);
  EXPECT_FALSE(console.handlerActive());
  // The bound text and the key typed after it come out in the order typed.
  EXPECT_EQ(console.pollKey(), "\xDB");
  EXPECT_EQ(console.pollKey(), "q");
}

TEST_F(ProgramControl, ResetIsRefusedBelowTheTopLevelAndChangesNothing) {
  FakeMachine d(ConsoleOptions{".", {"one,two,three"}});
  TextConsole& c = d.console;
  c.setTextMode();
  EXPECT_EQ(c.readDataItem(), "one");
  c.installErrorTrap(noHandler);
  c.playTone(440, 16);
  Program program{c, {}};
  program.vars.titleKey = "abc";
  program.vars.counter = 7;
  {
    // Lives for the inner block: as long as it exists the console counts as below the top level,
    // and the reset after the block goes through.
    TextConsole::BelowTopLevel guessEntry(c);
    EXPECT_EQ(errorRaisedBy([&] { resetProgramState(program); }), error::illegalFunctionCall);
  }
  EXPECT_EQ(program.vars.titleKey, "abc");
  EXPECT_EQ(program.vars.counter, 7);
  EXPECT_EQ(c.errorTrap(), &noHandler);
  EXPECT_TRUE(TextConsoleTestAccess::tonePlayer(c).running);
  // The item after "one": a reset that had rewound the data before it was refused would give "one"
  // again.
  EXPECT_EQ(c.readDataItem(), "two");
  for (const auto& e : d.speaker.events) EXPECT_NE(e.divisor, 0) << "the tone was not stopped";

  // Back at the top level the reset is done.
  resetProgramState(program);
  EXPECT_EQ(program.vars.titleKey, "");
  EXPECT_EQ(program.vars.counter, 0);
  EXPECT_EQ(c.errorTrap(), nullptr);
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(c).running);
  EXPECT_EQ(c.readDataItem(), "one");
}

TEST_F(ProgramControl, InstallErrorTrapReplacesTheEarlierOne) {
  void (*other)(TextConsole&) = [](TextConsole&) {};
  console.installErrorTrap(noHandler);
  console.installErrorTrap(other);
  EXPECT_EQ(console.errorTrap(), other);
}

}  // namespace
}  // namespace kalbosh
