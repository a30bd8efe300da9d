// The kalbosh-headless program itself, run on script files in a folder of pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/memory_image_file.h"
#include "tests/support/script_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::TempDir;

using testing::CommandOutcome;
using testing::readFile;
using testing::runIn;

// Runs the built program through the shell and checks its exit status and what it prints on both
// streams. The fixture gives each test a fresh folder holding a title picture; script() must put
// script.txt there before runIn starts the program in the same folder. Standard error goes to a
// file in that folder, which keeps it out of the compared output and lets a test read it
// afterwards. The pipe test does without the fixture and runs a script from the source tree twice.
class HeadlessProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // 4000 bytes are 2000 cells of character and attribute; character 176 is the ░ that the
    // standard input test looks for.
    testing::writeMemoryImage(dir / "kalbosh.qz1", {0xFD, 0xB800, 0, 4000},
                              testing::uniformCells(2000, 176, 0x1E));
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  void script(const std::string& text) { std::ofstream(dir / "script.txt") << text; }
  TempDir dir;
  const std::string bin = std::string("'") + KALBOSH_HEADLESS_BIN + "'";
};

TEST_F(HeadlessProgram, RunsAScriptFileInTheCurrentFolder) {
  script("idle\ncursor\nkey Esc\nidle\nscreen\ncursor\n");
  const CommandOutcome r = runIn(dir.path(), bin + " script.txt 2>stderr");
  EXPECT_EQ(r.status, 0) << readFile(dir / "stderr");
  // No "running" closes this output, because "ended" has already told how the run stands.
  std::string expected = "cursor 1 1\nended\nscreen\n" + testing::paddedRow(" Bye-bye!") + "\n";
  for (int row = 2; row <= 25; ++row) expected += testing::paddedRow("") + "\n";
  expected += "cursor 3 1\n";
  EXPECT_EQ(r.out, expected);
}

TEST_F(HeadlessProgram, ReadsTheScriptFromStandardInput) {
  script("idle\nscreen\n");
  const CommandOutcome r = runIn(dir.path(), bin + " - < script.txt 2>stderr");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("░░░░░░░░░░"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 8), "running\n");
}

TEST_F(HeadlessProgram, AnUnreadableScriptExitsWith2) {
  script("screen\nkey F99\n");
  const CommandOutcome r = runIn(dir.path(), bin + " script.txt 2>stderr");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(readFile(dir / "stderr").find("line 2"), std::string::npos);
  EXPECT_EQ(runIn(dir.path(), bin + " no-such-script.txt 2>stderr").status, 2);
}

// Through a pipe the runner cannot read ahead, so it keeps every tone, the narration and the
// whole timeline in case a `tones`, a `narration` or a `sound` comes, past a few kilobytes in a
// temporary file: what it prints and the sound it writes are the same as from the file.
void expectPipeGivesWhatFileGives(const std::string& scriptPath, const std::string& wavName) {
  TempDir dir;
  const std::string script = testing::quoted(scriptPath);
  const std::string run =
      testing::quoted(KALBOSH_HEADLESS_BIN) + " --pictures " + testing::quoted(KALBOSH_PICTURE_DIR);
  const CommandOutcome fromFile = runIn(dir.path(), run + " " + script + " && mv " + wavName + " file.wav");
  const CommandOutcome fromPipe = runIn(dir.path(), "cat " + script + " | " + run + " -");
  ASSERT_EQ(fromFile.status, 0);
  ASSERT_EQ(fromPipe.status, 0);
  EXPECT_NE(fromFile.out.find("tone "), std::string::npos);
  EXPECT_TRUE(fromPipe.out == fromFile.out) << "the outputs differ";
  const std::string wav = readFile(dir / "file.wav");
  EXPECT_GT(wav.size(), 100'000u);
  EXPECT_TRUE(readFile(dir / wavName) == wav) << "the sounds differ";
}

TEST(HeadlessPipe, AScriptThroughAPipeGivesWhatTheSameFileGives) {
  expectPipeGivesWhatFileGives(KALBOSH_SOURCE_DIR "/tests/corpus/lost_game.script", "lost_game.wav");
}

// Four lost games make hundreds of kilobytes of tones and timeline, more than is kept in memory:
// `tones` after the first prints that game's, the last `tones` the three others', `narration`
// everything said since the start.
TEST(HeadlessPipe, ALongScriptThroughAPipeGivesWhatTheSameFileGives) {
  TempDir dir;
  std::string script = "clock 12:00:00.50\nidle\nkey Enter\nidle\n";
  for (int game = 0; game < 4; ++game) {
    for (int guess = 0; guess < 6; ++guess) script += "type qqqqq\nkey Enter\nidle\n";
    if (game == 0) script += "tones\n";
  }
  script += "tones\nnarration\nsound long.wav\n";
  std::ofstream(dir / "long.script") << script;
  expectPipeGivesWhatFileGives((dir / "long.script").string(), "long.wav");
}

}  // namespace
}  // namespace kalbosh
