// Where an error goes: the missing-file handler while the trap is installed, else the default
// error report; an error inside the handler goes to the report.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/missing_file_handler.h"
#include "shell/run_shell.h"
#include "tests/support/fake_ports.h"
#include "tests/support/memory_image_file.h"
#include "tests/support/page_text.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::rowIsBlank;
using testing::TempDir;
using testing::trimmedRow;

// The folder starts empty, so a test that writes nothing runs the program without a title picture.
class ErrorFlow : public ::testing::Test {
 protected:
  void SetUp() override { console.setTextMode(); }
  // Runs the program from start-up until it ends.
  void runProgram() { EXPECT_THROW(runShell(console), ProgramEnd); }
  // The search goes row by row, so a text that wraps onto the next row is not found.
  bool pageShows(std::string_view text) const {
    for (int r = 1; r <= 25; ++r)
      if (trimmedRow(console.page(), r).find(text) != std::string::npos) return true;
    return false;
  }
  // The ending shared by these tests: the message alone on a page of bright white on black (0x0F),
  // the cursor on the line below it, and one tone played out in full.
  void expectMissingFileEnding() {
    EXPECT_EQ(trimmedRow(console.page(), 1), "Missing file!");
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(cellAttr(console.page(), 1, c), 0x0F) << c;
    for (int r = 2; r <= 25; ++r) EXPECT_TRUE(rowIsBlank(console.page(), r, 0x0F)) << r;
    EXPECT_EQ(console.page().row, 2);
    EXPECT_EQ(console.page().column, 1);

    const auto tones = m.speaker.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].length, 165);
    // The divisor is the timer rate over the pitch in whole numbers: 1193180 / 777 gives 1535.
    EXPECT_EQ(tones[0].divisor, 1535);
    // Heard to its end: the player ran dry by itself, and only then did the program end.
    ASSERT_EQ(m.speaker.events.size(), 2u);
    // The second event is the stop. Not being cut, it must come exactly 165 player ticks after the
    // start, and the console's clock must have reached it when the program ends.
    EXPECT_FALSE(m.speaker.events[1].cut);
    EXPECT_EQ(m.speaker.events[1].at, tones[0].at + 165 * kPlayerTickCycles);
    EXPECT_GE(console.now(), m.speaker.events[1].at);
    EXPECT_TRUE(console.ended());
  }

  TempDir dir;
  // Members are built in this order: the options need the folder's path, and console refers into
  // m.
  testing::FakeMachine m{programConsoleOptions(dir.path())};
  TextConsole& console = m.console;
};

TEST_F(ErrorFlow, AMissingTitlePictureEndsWithMissingFileAndItsTone) {
  runProgram();
  expectMissingFileEnding();
}

TEST_F(ErrorFlow, EveryTrappedErrorEndsTheSameWay) {
  // Unlike an absent file, this one is found but cannot be read as a picture, so a different error
  // number must lead to the same ending.
  testing::writeBytes(dir / "KALBOSH.QZ1", {0xFD, 0x00, 0xB8, 0x00});  // ends inside the header: 54
  runProgram();
  expectMissingFileEnding();
}

TEST_F(ErrorFlow, ADirectoryNamedLikeTheTitleEndsTheSameWay) {
  std::filesystem::create_directory(dir / "kalbosh.qz1");
  runProgram();
  expectMissingFileEnding();
}

// Handlers of the test's own.
int handlerRuns = 0;
void endingHandler(TextConsole& c) {
  ++handlerRuns;
  c.printLine("handled");
  c.endProgram();
}
void failingHandler(TextConsole& c) {
  ++handlerRuns;
  c.moveCursor(0, 0);  // error 5 inside the handler
}
// Unlike the other two, this handler returns normally, so any ending must come from its caller.
void returningHandler(TextConsole& c) {
  ++handlerRuns;
  c.printLine("back");
}

// These tests call the error dispatch directly, without running the program, so each can choose
// the trap state and the error number.
class Dispatch : public ErrorFlow {
 protected:
  void SetUp() override {
    ErrorFlow::SetUp();
    // The counter is a global and would otherwise carry over from the test before.
    handlerRuns = 0;
    // kPitHz cycles are one second of machine time. The default report waits for a key, and this
    // one lets it finish.
    m.keys.at(console.now() + kPitHz, PcKey::character('k'));  // for the report's key wait
  }
  void handle(int number) {
    EXPECT_THROW(handleConsoleError(console, ConsoleError(number), ShellState::title), ProgramEnd);
  }
};

TEST_F(Dispatch, WithoutATrapTheDefaultReportEndsTheProgram) {
  handle(error::fileNotFound);
  EXPECT_TRUE(pageShows("File not found"));
  EXPECT_TRUE(pageShows("Hit any key to return to system"));
  EXPECT_TRUE(console.ended());
}

TEST_F(Dispatch, TheTrapsHandlerRunsInsteadOfTheReport) {
  console.installErrorTrap(endingHandler);
  handle(error::fileNotFound);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(console.handlerActive());
  EXPECT_TRUE(pageShows("handled"));
  EXPECT_FALSE(pageShows("File not found"));
  EXPECT_FALSE(pageShows("Hit any key"));
}

// The report must name the second error, number 5, and not the one that called the handler.
TEST_F(Dispatch, AnErrorInsideTheHandlerGoesToTheDefaultReport) {
  console.installErrorTrap(failingHandler);
  handle(error::fileNotFound);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(pageShows("Illegal function call"));
  EXPECT_FALSE(pageShows("File not found"));
  EXPECT_TRUE(pageShows("Hit any key to return to system"));
}

TEST_F(Dispatch, AnErrorWhileTheHandlerIsActiveGoesToTheDefaultReport) {
  console.installErrorTrap(endingHandler);
  // Marking the handler active by hand makes the dispatch pass over a trap that is still
  // installed, hence a count of 0.
  console.enterHandler();
  handle(error::badFileMode);
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_TRUE(pageShows("Bad file mode"));
}

TEST_F(Dispatch, AfterAResetTheTrapIsGone) {
  console.installErrorTrap(endingHandler);
  console.resetProgramState();
  handle(error::fileNotFound);
  EXPECT_EQ(handlerRuns, 0);
  EXPECT_TRUE(pageShows("File not found"));
}

TEST_F(Dispatch, AHandlerThatComesBackDoesNotResumeTheProgram) {
  console.installErrorTrap(returningHandler);
  handle(error::fileNotFound);
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(console.ended());
}

TEST_F(Dispatch, TheMissingFileHandlerEndsTheProgramAfterItsTone) {
  // Called directly, with no trap installed and no dispatch, the handler must give the same ending
  // as a full run.
  EXPECT_THROW(missingFileHandler(console), ProgramEnd);
  expectMissingFileEnding();
}

}  // namespace
}  // namespace kalbosh
