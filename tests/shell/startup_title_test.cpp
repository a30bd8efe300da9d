// Start-up and the title screen's key loop.
#include <gtest/gtest.h>

#include <string>

#include "console/text_console_test_access.h"
#include "shell/missing_file_handler.h"
#include "shell/run_shell.h"
#include "shell/title_screen.h"
#include "tests/support/console_errors.h"
#include "tests/support/fake_ports.h"
#include "tests/support/memory_image_file.h"
#include "tests/support/page_text.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::errorRaisedBy;
using testing::rowIsBlank;
using testing::TempDir;
using testing::trimmedRow;

// Rows cycle through three characters (row 1 has 177, row 2 has 178, row 3 has 176), so a picture
// shifted by one row fails; the 'T' in the home cell does the same for a shift by columns.
std::uint8_t titleChar(int r, int c) {
  return static_cast<std::uint8_t>(r == 1 && c == 1 ? 'T' : 176 + r % 3);
}
// Each row has a colour of its own, from 0x11 in row 1 to 0x29 in row 25.
std::uint8_t titleAttr(int r, int) { return static_cast<std::uint8_t>(0x10 + r); }

// Does nothing; it only has to be a different function from missingFileHandler, so that replacing
// it can be seen.
void otherTrap(TextConsole&) {}

// The folder starts without a title picture; a test that needs one calls writeTitle() before
// start-up.
class StartUp : public ::testing::Test {
 protected:
  void writeTitle() { testing::writePagePicture(dir / "KALBOSH.QZ1", titleChar, titleAttr); }
  void expectTitleShown() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(cellChar(console.page(), r, c), titleChar(r, c)) << r << "," << c;
        ASSERT_EQ(cellAttr(console.page(), r, c), titleAttr(r, c)) << r << "," << c;
      }
  }
  // The order of these members matters: the machine's options take the folder's path, the console
  // belongs to the machine, and the program is built on the console.
  TempDir dir;
  testing::FakeMachine m{programConsoleOptions(dir.path())};
  TextConsole& console = m.console;
  Program program{console, {}};
};

TEST_F(StartUp, ResetsSetsTheModeInstallsTheTrapAndLoadsTheTitle) {
  writeTitle();
  // The state checked below is first set to something else, so that no check passes merely because
  // a new machine already looks that way.
  console.installErrorTrap(otherTrap);
  console.enterHandler();
  console.setPaletteEntry(0, 4);
  program.vars.titleKey = "old";
  console.playTone(440, 16);

  EXPECT_EQ(runStartUp(program), ShellState::title);

  expectTitleShown();
  EXPECT_EQ(program.vars.titleKey, "");
  // The reset came before the trap went in, and it stopped the tone.
  EXPECT_EQ(console.errorTrap(), &missingFileHandler);
  EXPECT_FALSE(console.handlerActive());
  EXPECT_FALSE(TextConsoleTestAccess::tonePlayer(console).running);
  // The text mode came before the picture: the picture stands, with the default palette,
  // the cursor home and the colours 7 on 0.
  EXPECT_EQ(console.view().palette, kDefaultPalette);
  EXPECT_EQ(console.page().row, 1);
  EXPECT_EQ(console.page().column, 1);
  EXPECT_EQ(console.page().attribute, 7);
}

TEST_F(StartUp, TheTrapIsInPlaceWhenTheTitlePictureIsLoaded) {
  // No picture was written, so the load itself raises the error; errorRaisedBy would give 0 if
  // nothing were raised.
  EXPECT_EQ(errorRaisedBy([&] { runStartUp(program); }), error::fileNotFound);
  // The error cut start-up short at the load, so a trap found here must have been installed before
  // it.
  EXPECT_EQ(console.errorTrap(), &missingFileHandler);
}

TEST_F(StartUp, AgainAfterTheFaqScreenReloadsTheTitleFromTheFile) {
  writeTitle();
  runStartUp(program);
  // Replaces the file with 2000 cells of two bytes, hence the 4000. A start-up that reused the
  // picture it loaded the first time would still show the old rows.
  testing::writeMemoryImage(dir / "KALBOSH.QZ1", {0xFD, 0xB800, 0, 4000},
                            testing::uniformCells(2000, 'N', 0x2F));
  console.moveCursor(10, 10);
  console.printText("FAQ text");
  EXPECT_EQ(runStartUp(program), ShellState::title);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmedRow(console.page(), r), std::string(80, 'N')) << r;
}

// Every test here begins with start-up done and the title on the page.
class TitleScreen : public StartUp {
 protected:
  void SetUp() override {
    writeTitle();
    runStartUp(program);
  }
  // Runs the title loop; the state it returns, or ended when the program ends.
  ShellState run() {
    // Only the end of the program is turned into a state; another exception leaves run() and fails
    // the test.
    try {
      return runTitleScreen(program);
    } catch (const ProgramEnd&) {
      return ShellState::ended;
    }
  }
};

TEST_F(TitleScreen, EscSaysByeByeInWhiteOnBlackAndEnds) {
  console.playTone(440, 1);
  m.press({PcKey::character(27)});
  EXPECT_EQ(run(), ShellState::ended);
  EXPECT_EQ(trimmedRow(console.page(), 1), " Bye-bye!");
  // All 80 columns are checked, not just those under the text, because the whole page has to be
  // cleared in bright white on black.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(cellAttr(console.page(), 1, c), 0x0F) << c;
  for (int r = 2; r <= 25; ++r) EXPECT_TRUE(rowIsBlank(console.page(), r, 0x0F)) << r;
  EXPECT_EQ(console.page().row, 3);
  EXPECT_EQ(console.page().column, 1);
  EXPECT_TRUE(m.display.handedBack);
}

TEST_F(TitleScreen, F1OpensTheFaqEvenWhenBoundToSomethingElseBefore) {
  // With this binding still in force F1 would yield "zz", which is not the block, and the loop
  // would start a game instead.
  console.bindFunctionKey(1, "zz");
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(run(), ShellState::faq);
  EXPECT_EQ(program.vars.titleKey, "\xDB");
  EXPECT_EQ(console.pollKey(), "");
  // The binding stays for the rest of the run.
  m.press({PcKey::extended(scan::f1)});
  EXPECT_EQ(console.pollKey(), "\xDB");
}

TEST_F(TitleScreen, AnyResultEqualToTheBlockOpensTheFaq) {
  // Character 219 is 0xDB, the same one-character result that the bound F1 gives. The loop goes by
  // the result, not by which key was pressed.
  m.press({PcKey::character(219)});
  EXPECT_EQ(run(), ShellState::faq);
}

TEST_F(TitleScreen, NoKeyKeepsPollingWithThePictureUnchanged) {
  // Ten seconds of machine time with no key.
  const Cycles keyAt = console.now() + 10 * kPitHz;
  m.keys.at(keyAt, PcKey::character('a'));
  EXPECT_EQ(run(), ShellState::newGame);
  EXPECT_GE(console.now(), keyAt);
  expectTitleShown();
}

TEST_F(TitleScreen, CtrlBreakAndKeysWithoutCodeChangeNothing) {
  m.press({PcKey::ctrlBreak(), PcKey::noCode(), PcKey::ctrlBreak()});
  // Esc comes a second after the other three. Had one of them counted as a key, the loop would
  // have returned newGame before this time.
  const Cycles escAt = console.now() + kPitHz;
  m.keys.at(escAt, PcKey::character(27));
  EXPECT_EQ(run(), ShellState::ended);
  EXPECT_GE(console.now(), escAt);
}

struct OtherKey {
  const char* name;
  PcKey key;
  // An ordinary key gives one character, an extended key a zero followed by its scan code: Up
  // gives the two characters 0 and 72. A plain C string would end at that zero.
  std::string result;  // the key result the loop saw
};

// Takes the prepared title screen from one base and the key under test from the other.
class TitleOtherKey : public TitleScreen, public ::testing::WithParamInterface<OtherKey> {};

TEST_P(TitleOtherKey, StartsAGameAndIsConsumed) {
  m.press({GetParam().key});
  EXPECT_EQ(run(), ShellState::newGame);
  EXPECT_EQ(program.vars.titleKey, GetParam().result);
  EXPECT_EQ(console.pollKey(), "") << "the key is not passed on";
  expectTitleShown();
}

// F12's scan code 134 does not fit a signed char, and a braced list rejects a narrowing constant,
// so it is spelt '\x86' where the smaller codes are plain numbers.
INSTANTIATE_TEST_SUITE_P(Keys, TitleOtherKey,
                         ::testing::Values(OtherKey{"Letter", PcKey::character('a'), "a"},
                                           OtherKey{"Enter", PcKey::character(13), "\r"},
                                           OtherKey{"Backspace", PcKey::character(8), "\b"},
                                           OtherKey{"Tab", PcKey::character(9), "\t"},
                                           OtherKey{"CtrlA", PcKey::character(1), "\x01"},
                                           OtherKey{"Up", PcKey::extended(72), std::string{'\0', 72}},
                                           OtherKey{"F2", PcKey::extended(60), std::string{'\0', 60}},
                                           OtherKey{"F12", PcKey::extended(134), std::string{'\0', '\x86'}},
                                           OtherKey{"ShiftF1", PcKey::extended(84), std::string{'\0', 84}},
                                           OtherKey{"AltX", PcKey::extended(45), std::string{'\0', 45}}),
                         [](const ::testing::TestParamInfo<OtherKey>& instance) {
                           // The test framework accepts only letters, digits and underscores in
                           // these names, and they must be unique; hence "ShiftF1" without a blank
                           // or plus sign.
                           return std::string(instance.param.name);
                         });

}  // namespace
}  // namespace kalbosh
