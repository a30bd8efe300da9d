// The guess entry field: what it accepts, what it shows, and its two ways out.

#include "game/guess_field.h"

#include <gtest/gtest.h>

#include "game/game_screen.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;
using testing::StarvedForKeys;

const PcKey kEnter = PcKey::character(13), kEsc = PcKey::character(27), kBackspace = PcKey::character(8);

// The field under test starts at row 23, column 38, and its five places are columns 38 to 42.
// `row` and `column` are members so that a test can see what readGuess leaves in them.
struct GuessFieldTest : ::testing::Test {
  FakeMachine machine;
  TextConsole& console = machine.console;
  float row = 23;
  float column = 38;

  GuessFieldTest() {
    console.setTextMode();
    drawGameScreen(console);
    drawGuessBox(console);
  }

  // Every call passes an empty Text, so letters typed in an earlier call are gone even where the
  // page still shows them.
  Text read() { return readGuess(console, row, column, Text(), 5); }

  // Runs the field on the keys queued so far and stops it once they are used up.
  void readUntilKeysRunOut() {
    // The limit is one clock tick from the present machine time, so it has to be set anew for each
    // run. Without an Enter on five letters or an Esc, the exception is the way out of the field.
    machine.host.starveAfter = console.now() + kClockTickCycles;
    EXPECT_THROW(read(), StarvedForKeys);
  }

  // Reads the fixed cells at row 23, not `row` and `column`, so it does not follow a field that a
  // test has moved.
  std::string field() const {
    std::string s;
    for (int c = 38; c <= 42; ++c) s += static_cast<char>(cellChar(console.page(), 23, c));
    return s;
  }
};

TEST_F(GuessFieldTest, ShowsUpperCaseAndReturnsTheCaseTyped) {
  machine.type("cRaNe");
  machine.press({kEnter});
  EXPECT_EQ(read(), "cRaNe");
  EXPECT_EQ(field(), "CRANE");
  for (int c = 38; c <= 42; ++c) EXPECT_EQ(cellAttr(console.page(), 23, c), attributeOf(15, 0));
  EXPECT_EQ(row, 23);
  EXPECT_EQ(column, 38);
}

TEST_F(GuessFieldTest, EnterWithFewerThanFiveLettersOnlyRedraws) {
  machine.type("ab");
  machine.press({kEnter});
  readUntilKeysRunOut();
  EXPECT_EQ(field(), "AB...");
  machine.type("cdefg");
  machine.press({kEnter});
  EXPECT_EQ(read(), "cdefg");  // a new call starts with an empty field
}

// Enter is pressed at two letters and twice at four, and none of these ends the call or drops a
// letter. The Enter after "e" finds five and returns.
TEST_F(GuessFieldTest, KeepsLettersOverEnterWithinOneCall) {
  machine.type("ab");
  machine.press({kEnter});
  machine.type("cd");
  machine.press({kEnter, kEnter});
  machine.type("e");
  machine.press({kEnter});
  EXPECT_EQ(read(), "abcde");
}

// The "f" is dropped, not held back: Backspace then removes the "e", leaving "abcd", and "x" takes
// the fifth place.
TEST_F(GuessFieldTest, SixthLetterIsIgnoredUntilBackspaceMakesRoom) {
  machine.type("abcdef");
  machine.press({kBackspace});
  machine.type("x");
  machine.press({kEnter});
  EXPECT_EQ(read(), "abcdx");
  EXPECT_EQ(field(), "ABCDX");
}

TEST_F(GuessFieldTest, BackspaceOnAnEmptyFieldRedrawsTheDots) {
  machine.type("q");
  readUntilKeysRunOut();
  EXPECT_EQ(field(), "Q....");
  // This second call begins empty, so both Backspaces have nothing to remove. The Q still on the
  // page gives way to a dot because the field is redrawn after a key.
  machine.press({kBackspace, kBackspace});
  readUntilKeysRunOut();
  EXPECT_EQ(field(), ".....");
}

TEST_F(GuessFieldTest, NoRedrawBeforeTheFirstKeyButAfterEveryKey) {
  // Something drawn over the field stays until a key arrives, even one that changes nothing.
  console.moveCursor(23, 38);
  console.printText("zzzzz");
  readUntilKeysRunOut();
  EXPECT_EQ(field(), "zzzzz");
  machine.type("7");
  readUntilKeysRunOut();
  EXPECT_EQ(field(), ".....");
}

TEST_F(GuessFieldTest, IgnoresEverythingButLetters) {
  console.bindFunctionKey(1, charText(219));
  // The characters @ [ ` and { stand directly before and after the ranges A to Z and a to z, so a
  // range check wrong by one would let one of them in.
  machine.type("1!. \t@[`{");
  machine.press({PcKey::character(130), PcKey::character(219), PcKey::character(255),
                 PcKey::extended(scan::up), PcKey::extended(scan::home), PcKey::extended(scan::del),
                 PcKey::extended(scan::functionKey(2)), PcKey::extended(scan::f1), PcKey::ctrlBreak(),
                 PcKey::character(1)});
  readUntilKeysRunOut();
  EXPECT_EQ(field(), ".....");
  machine.type("QqQqQ");
  machine.press({kEnter});
  EXPECT_EQ(read(), "QqQqQ");
}

TEST_F(GuessFieldTest, PromptMovesTheFieldAndTheCallerSeesWhere) {
  row = 10;
  column = 5;
  machine.type("hello");
  machine.press({kEnter});
  EXPECT_EQ(readGuess(console, row, column, "Guess:", 5), "hello");
  // The prompt has six characters, so the field begins at column 5 + 6 = 11 and the five letters
  // fill columns 11 to 15.
  EXPECT_EQ(row, 10);
  EXPECT_EQ(column, 11);
  std::string shown;
  for (int c = 5; c <= 15; ++c) shown += static_cast<char>(cellChar(console.page(), 10, c));
  EXPECT_EQ(shown, "Guess:HELLO");
}

// With a maximum of 4 the text can't reach the five letters Enter asks for, so the call runs until
// the keys are used up.
TEST_F(GuessFieldTest, ShorterMaximumStillWantsFiveForEnter) {
  machine.type("abcd");
  machine.press({kEnter});
  machine.host.starveAfter = console.now() + kClockTickCycles;
  EXPECT_THROW(readGuess(console, row, column, Text(), 4), StarvedForKeys);
  EXPECT_EQ(field(), "ABCD.");
}

// The parameter is what has been typed before Esc: nothing, part of a word, or a full one.
struct EscTest : GuessFieldTest, ::testing::WithParamInterface<const char*> {};

TEST_P(EscTest, EndsTheProgramWithAFarewell) {
  machine.type(GetParam());
  machine.press({kEsc});
  EXPECT_THROW(read(), ProgramEnd);
  EXPECT_TRUE(console.ended());
  const Page& page = console.page();
  const std::string farewell = "Bye-bye!";
  // Checks the whole page, since the game screen must be gone: blanks in attribute 7 on 0
  // everywhere except the eight farewell characters in row 1.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool inText = r == 1 && c <= 8;
      ASSERT_EQ(cellChar(page, r, c), inText ? farewell[static_cast<std::size_t>(c - 1)] : ' ')
          << r << "," << c;
      ASSERT_EQ(cellAttr(page, r, c), attributeOf(7, 0)) << r << "," << c;
    }
  EXPECT_EQ(page.row, 2);
  EXPECT_EQ(page.column, 1);
}

INSTANTIATE_TEST_SUITE_P(WithOrWithoutLetters, EscTest, ::testing::Values("", "ab", "abcde"));

TEST_F(GuessFieldTest, ResetIsRefusedWhileAGuessIsTyped) {
  struct ResettingHost : testing::FakeHost {
    TextConsole* console = nullptr;
    int refusals = 0;
    // Runs inside readGuess while it wants a key, which is how the reset gets attempted in
    // mid-entry. An error with another number is caught but not counted.
    Cycles keyWanted(Cycles) override {
      try {
        console->resetProgramState();
      } catch (const ConsoleError& e) {
        if (e.number() == error::illegalFunctionCall) ++refusals;
      }
      return ~Cycles{0};
    }
  };
  testing::FakeDisplay display;
  testing::FakeKeys keys;
  testing::FakeSpeaker speaker;
  ResettingHost host;
  host.keys = &keys;
  TextConsole c(Ports{display, keys, speaker, host}, programConsoleOptions());
  // The host goes into the ports before the console exists, so its pointer is filled in here. It
  // must be set before readGuess, as keyWanted dereferences it.
  host.console = &c;
  c.setTextMode();
  for (char ch : std::string("abcde\r"))
    keys.at(kClockTickCycles, PcKey::character(static_cast<std::uint8_t>(ch)));
  float r = 23, col = 38;
  EXPECT_EQ(readGuess(c, r, col, Text(), 5), "abcde");
  EXPECT_GT(host.refusals, 0);
  // Back at the top level the reset runs again.
  EXPECT_NO_THROW(c.resetProgramState());
}

}  // namespace
}  // namespace kalbosh
