// Where the real programs read their pictures, started from a folder without any, and the line
// that names a missing picture once the program has ended.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/ending_scenario.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CommandOutcome;
using testing::quoted;
using testing::readFile;
using testing::runIn;
using testing::TempDir;
using testing::waitFor;

// The built title's top rows, as the runner prints them.
std::string builtTitleTop() {
  // The runner is started inside the picture folder and reads its script from standard input (the
  // "-"). Quoting EOF keeps the shell from expanding the script. The cut drops the closing
  // "running" line, which the caller adds back; if that word is missing, find gives npos and the
  // whole output is kept.
  const CommandOutcome r =
      runIn(KALBOSH_PICTURE_DIR, quoted(KALBOSH_HEADLESS_BIN) + " - <<'EOF'\nidle\nscreen\nEOF");
  return r.out.substr(0, r.out.find("running"));
}

TEST(PictureLookup, TheBuiltRunnerFindsTheBuiltPicturesFromAnotherFolder) {
  TempDir elsewhere;
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the runner opens it.
  std::ofstream(elsewhere / "look.script") << "idle\nscreen\n";
  const CommandOutcome r = runIn(elsewhere.path(), quoted(KALBOSH_HEADLESS_BIN) + " look.script 2>stderr");
  EXPECT_EQ(r.status, 0);
  // The working folder holds no picture and no option names one, so matching the title printed
  // from inside the picture folder shows that the search does not depend on where the runner
  // starts.
  EXPECT_EQ(r.out, builtTitleTop() + "running\n");
  EXPECT_EQ(readFile(elsewhere / "stderr"), "");
}

TEST(PictureLookup, TheRunnerNamesTheMissingPictureAndItsFolderYetCompletes) {
  TempDir empty;
  // Started among the built pictures but pointed at a folder without any: the title would be found
  // if the working folder were still searched.
  const CommandOutcome r =
      runIn(KALBOSH_PICTURE_DIR, "echo idle | " + quoted(KALBOSH_HEADLESS_BIN) + " --pictures " +
                                     quoted(empty.path()) + " - 2>" + quoted(empty / "stderr"));
  // The headless runner reports the missing picture on standard error yet returns 0, unlike the
  // terminal program, which returns 1.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ended\n");
  EXPECT_EQ(readFile(empty / "stderr"),
            "kalbosh-headless: KALBOSH.QZ1 not found in " + empty.path().string() + "\n");
}

TEST(PictureLookup, TheDefaultErrorReportNamesTheMissingCelebrationPicture) {
  testing::EndingPictures pictures;
  // Removed before the run, so the title and the game itself still load and the first gap is met
  // at the win.
  fs::remove(pictures.path() / "win1.bsv");
  // The first secret word at this clock is SHIRT; the win's first frame is missing.
  const testing::ScriptRun t = testing::runScript(
      testing::toFirstGuess() + "type shirt\nkey Enter\nidle\nscreen\nkey x\nidle\n", pictures.path());
  EXPECT_EQ(t.status, 0);
  EXPECT_TRUE(t.ended);
  ASSERT_EQ(t.screens.size(), 1u);
  // Rows are joined without a separator, so a message that runs over the edge of a row is still
  // found.
  std::u32string page;
  for (const std::u32string& row : t.screens[0]) page += row;
  EXPECT_NE(page.find(U"File not found in"), std::u32string::npos);
  EXPECT_EQ(t.errors, "kalbosh-headless: win1.bsv not found in " + pictures.path().string() + "\n");
}

// The terminal program in a tmux pane of its own, its standard error and status kept in files.
class TerminalPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT_ in SetUp skips the test body, though TearDown still runs.
    ASSERT_EQ(runIn(dir.path(), "command -v tmux >/dev/null").status, 0) << "tmux is needed";
  }
  // Ends the server on this test's own socket, and with it the pane's sleep, before the temporary
  // folders are destroyed.
  void TearDown() override { tmux("kill-server"); }
  CommandOutcome tmux(const std::string& args) {
    // A private socket and an empty configuration keep the test apart from any tmux the user has
    // running and from its settings.
    return runIn(dir.path(), "TERM=xterm-256color LC_ALL=C.UTF-8 tmux -S " + quoted(dir / "socket") +
                                 " -f /dev/null " + args + " 2>/dev/null");
  }
  void start(const fs::path& from, const std::string& args) {
    // The status is written under another name and then renamed, so once `status` exists it can be
    // read whole. `echo $?` has to follow the program directly to catch its exit status. The sleep
    // keeps the pane open after the end, so the final page can still be captured.
    const std::string command = "cd " + quoted(from) + " && " + quoted(KALBOSH_TERMINAL_BIN) + " " + args +
                                " 2>" + quoted(dir / "stderr") + "; echo $? >" + quoted(dir / "status.tmp") +
                                " && mv " + quoted(dir / "status.tmp") + " " + quoted(dir / "status") +
                                "; sleep 60";
    // The outer shell must hand the whole command to tmux as one word, hence the second quoting
    // around parts already quoted. A failure here returns from start but not from the test that
    // called it.
    ASSERT_EQ(tmux("new-session -d -x 100 -y 30 " + quoted(fs::path(command))).status, 0);
  }
  bool ended() {
    // Waits for the renamed status file, after which both `status` and `stderr` are complete.
    return waitFor([&] { return fs::exists(dir / "status"); }, 20s);
  }
  std::string pane() { return tmux("capture-pane -p").out; }
  TempDir dir, elsewhere;
};

TEST_F(TerminalPictures, StartedFromAnotherFolderItShowsTheBuiltTitle) {
  start(elsewhere.path(), "");
  ASSERT_TRUE(waitFor([&] { return pane().find("the five-letter word game") != std::string::npos; }, 20s))
      << pane();
  tmux("send-keys Escape");
  ASSERT_TRUE(ended()) << pane();
  EXPECT_EQ(readFile(dir / "status"), "0\n");
  EXPECT_EQ(readFile(dir / "stderr"), "");
}

TEST_F(TerminalPictures, AMissingPictureIsNamedAfterTheEndWithStatus1) {
  // A decoy under the title's name in the working folder: if it were picked up, the error below
  // would not name the file as missing.
  std::ofstream(elsewhere / "KALBOSH.QZ1") << "a title here does not count with --pictures";
  TempDir empty;
  start(elsewhere.path(), "--pictures " + quoted(empty.path()));
  ASSERT_TRUE(ended()) << pane();
  EXPECT_EQ(readFile(dir / "status"), "1\n");
  EXPECT_EQ(readFile(dir / "stderr"), "kalbosh: KALBOSH.QZ1 not found in " + empty.path().string() + "\n");
  EXPECT_NE(pane().find("Missing file!"), std::string::npos) << "the final page stays: " << pane();
}

TEST_F(TerminalPictures, PicturesOptionReadsThatFolder) {
  start(elsewhere.path(), "--pictures " + quoted(KALBOSH_PICTURE_DIR));
  ASSERT_TRUE(waitFor([&] { return pane().find("the five-letter word game") != std::string::npos; }, 20s))
      << pane();
  tmux("send-keys Escape");
  ASSERT_TRUE(ended()) << pane();
  EXPECT_EQ(readFile(dir / "status"), "0\n");
}

}  // namespace
}  // namespace kalbosh
