// The headless runner end to end: every command and its output, time, the end of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/machine_time.h"
#include "tests/support/memory_image_file.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::block;
using testing::paddedRow;
using testing::plainLines;
using testing::runScript;
using testing::ScriptRun;
using testing::TempDir;

// Runs short scripts through the headless runner in a temporary folder and checks the lines it
// prints. The folder decides the program's path: with withTitle called first, it stays at a title
// picture waiting for a key; without it, the program prints a message, sounds one tone and ends.
// The title gives neighbouring cells different attributes and each row its own letter, so a
// shifted or swapped cell shows up. The last tests feed scripts with a mistake and expect a
// refusal before any command has run.
const std::string kDefaultPalette = "palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63";

// Row 1 a greeting, row 2 a set of glyphs, every other cell a letter of its row; attribute
// (row * 16 + column) mod 256.
std::uint8_t titleChar(int r, int c) {
  // These 18 codes include 13, 10, 7 and 9, which must come out as glyphs and not act as control
  // characters. Codes 0, 32 and 255 are all expected as a blank, hence the three spaces in
  // expectedTitleRow.
  static const std::uint8_t row2[] = {1, 2, 127, 219, 196, 0, 32, 255, 176, 3, 13, 10, 7, 9, 27, 26, 24, 25};
  // Columns count from 1, so column 1 reads index 0, the 'H'.
  if (r == 1 && c <= 5) return static_cast<std::uint8_t>("Hello"[c - 1]);
  if (r == 2 && c <= 18) return row2[c - 1];
  return static_cast<std::uint8_t>('a' + (r - 1) % 26);
}
// The sum passes 255 in the lower rows and wraps: row 25, column 80 gives 480, which becomes 224
// or E0. Row 1, column 1 gives 17 or 11.
std::uint8_t titleAttr(int r, int c) { return static_cast<std::uint8_t>((r * 16 + c) % 256); }

std::string expectedTitleRow(int r) {
  if (r == 1) return "Hello" + std::string(75, 'a');
  // 18 glyphs and 62 letters make the 80 columns. The glyphs take several bytes each in UTF-8, so
  // the string is longer than 80 bytes.
  if (r == 2) return "☺☻⌂█─   ░♥♪◙•○←→↑↓" + std::string(62, 'b');
  return std::string(80, static_cast<char>('a' + (r - 1) % 26));
}

std::string expectedAttrRow(int r) {
  std::string s;
  char buf[3];
  for (int c = 1; c <= 80; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", titleAttr(r, c));
    s += buf;
  }
  return s;
}

std::string whiteOnBlackRow() {
  std::string s;
  for (int i = 0; i < 80; ++i) s += "0F";
  return s;
}

class Runner : public ::testing::Test {
 protected:
  void withTitle() { testing::writePagePicture(dir / "KALBOSH.QZ1", titleChar, titleAttr); }
  ScriptRun run(std::string_view script) { return runScript(script, dir.path()); }
  // The player tick at which the only tone of a run started.
  static long toneStart(const ScriptRun& r) {
    // Only a line with all three numbers counts, so other output is passed over. The result is the
    // first match, or -1 when no tone was printed, which callers must check before doing
    // arithmetic with it.
    for (const auto& line : r.lines) {
      long start = 0, length = 0, divisor = 0;
      if (std::sscanf(line.c_str(), "tone %ld %ld %ld", &start, &length, &divisor) == 3) return start;
    }
    return -1;
  }
  TempDir dir;
};

TEST_F(Runner, ScreenAttrsCursorAndPaletteOfTheTitle) {
  withTitle();
  const ScriptRun r = run("idle\nscreen\nattrs\ncursor\npalette\n");
  EXPECT_EQ(r.status, 0);
  // Each block is a heading and 25 rows, so "screen" stands at 0, "attrs" at 26, and the cursor,
  // palette and closing lines at 52 to 54.
  ASSERT_EQ(r.lines.size(), 1 + 25 + 1 + 25 + 3u);
  EXPECT_EQ(r.lines[0], "screen");
  EXPECT_EQ(r.lines[26], "attrs");
  const auto screen = block(r, "screen");
  const auto attrs = block(r, "attrs");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], expectedTitleRow(row)) << "row " << row;
    EXPECT_EQ(attrs[static_cast<std::size_t>(row - 1)], expectedAttrRow(row)) << "row " << row;
  }
  EXPECT_EQ(r.lines[52], "cursor 1 1");
  EXPECT_EQ(r.lines[53], kDefaultPalette);
  EXPECT_EQ(r.lines[54], "running");
  EXPECT_TRUE(r.errors.empty());
}

TEST_F(Runner, EscOnTheTitleEndsTheRunAndLaterCommandsShowTheFinalState) {
  withTitle();
  const ScriptRun r =
      run("idle\n"
          "key Esc\n"
          "idle\n"
          "cursor\n"
          "key a\n"
          "wait 1000\n"
          "screen\n"
          "attrs\n"
          "cursor\n"
          "palette\n");
  EXPECT_EQ(r.status, 0);
  // "ended" comes once, where the program stops, and no closing state line follows the script. The
  // key and the wait sent afterwards change nothing: both cursor lines agree.
  EXPECT_EQ(plainLines(r), (std::vector<std::string>{"ended", "cursor 3 1", "cursor 3 1", kDefaultPalette}));
  const auto screen = block(r, "screen");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0], paddedRow(" Bye-bye!"));
  for (int row = 2; row <= 25; ++row)
    EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], paddedRow("")) << row;
  for (const auto& row : block(r, "attrs")) EXPECT_EQ(row, whiteOnBlackRow());
}

TEST_F(Runner, MissingTitlePictureGivesTheMessageAndOneTone) {
  const ScriptRun r = run("idle\ntones\nscreen\nattrs\ncursor\n");
  EXPECT_EQ(r.status, 0);
  const auto lines = plainLines(r);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ended");
  long start = 0;
  // sscanf counts only converted numbers, so it returns 1 even if the text after the start
  // differs. The comparison of the whole line below is what checks 165 and 1535.
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "tone %ld 165 1535", &start), 1) << lines[1];
  EXPECT_EQ(lines[1], "tone " + std::to_string(start) + " 165 1535");
  EXPECT_EQ(lines[2], "cursor 2 1");
  const auto screen = block(r, "screen");
  EXPECT_EQ(screen[0], paddedRow("Missing file!"));
  for (int row = 2; row <= 25; ++row)
    EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], paddedRow("")) << row;
  for (const auto& row : block(r, "attrs")) EXPECT_EQ(row, whiteOnBlackRow());
}

TEST_F(Runner, EndedComesOnlyWhenTheMissingFileToneHasSounded) {
  const long start = toneStart(run("idle\ntones\n"));
  // The start time is measured in a run of its own and used to time the next one, which relies on
  // both runs playing the tone at the same tick.
  ASSERT_GE(start, 0);
  const Cycles toneEnd = static_cast<Cycles>(start + 165) * kPlayerTickCycles;
  // Multiplying before dividing keeps the precision, and the division rounds down. If the tone
  // ended at 290.4 ms, endMs would be 290: the first look at 289 ms finds the program running, the
  // second at 291 ms finds it ended.
  const long endMs = static_cast<long>(toneEnd * 1000 / kPitHz);  // the tone ends within this ms
  const ScriptRun r = run("wait " + std::to_string(endMs - 1) + "\ncursor\nwait 2\ncursor\ntones\n");
  EXPECT_EQ(plainLines(r), (std::vector<std::string>{"cursor 2 1", "ended", "cursor 2 1",
                                                     "tone " + std::to_string(start) + " 165 1535"}));
}

TEST_F(Runner, ATrailingWaitLetsTheProgramRunOn) {
  // The `tones` at time zero prints nothing because the tone has not started yet, and the wait is
  // long enough for it to finish.
  EXPECT_EQ(run("tones\nwait 2000\n").lines, (std::vector<std::string>{"ended"}));
  withTitle();
  EXPECT_EQ(run("key Esc\nwait 10\n").lines, (std::vector<std::string>{"ended"}));
  EXPECT_EQ(run("wait 2000\n").lines, (std::vector<std::string>{"running"}));
}

TEST_F(Runner, CommandsTakeEffectWhenMachineTimeReachesScriptTime) {
  // The missing-file tone is sounding at 100 ms; the program ends at about 290 ms, after the script.
  const ScriptRun r = run("tones\nwait 100\ntones\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].rfind("tone ", 0), 0u);
  EXPECT_EQ(r.lines[1], "running");
}

TEST_F(Runner, TonesListsOnlyWhatStartedSinceTheLastTones) {
  const ScriptRun r = run("wait 100\ntones\ntones\nwait 1000\ntones\n");
  const auto lines = plainLines(r);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("tone ", 0), 0u);
  EXPECT_EQ(lines[1], "ended");
}

TEST_F(Runner, IdleOnAProgramThatNeverAsksForAKeyWaitsForTheEnd) {
  // Without the title the program asks for no key, so `idle` can only be met by its end. The first
  // cursor line shows that the message was already printed at 50 ms.
  EXPECT_EQ(run("wait 50\ncursor\nidle\ncursor\n").lines,
            (std::vector<std::string>{"cursor 2 1", "ended", "cursor 2 1"}));
}

TEST_F(Runner, CtrlBreakAndKeysWithoutCodeLeaveTheTitleAlone) {
  withTitle();
  // Any key that reached the program could make it leave the title, so the unchanged screen after
  // a long wait shows that none did.
  const ScriptRun r = run("idle\nkey CtrlBreak Ctrl+Up Alt+Esc CtrlBreak\nidle\nwait 3000\nscreen\ncursor\n");
  EXPECT_EQ(r.status, 0);
  const auto screen = block(r, "screen");
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(screen[static_cast<std::size_t>(row - 1)], expectedTitleRow(row)) << row;
  EXPECT_EQ(plainLines(r), (std::vector<std::string>{"cursor 1 1", "running"}));
}

TEST_F(Runner, CommentsAndBlankLinesAreIgnored) {
  withTitle();
  // Lines ending in CR LF are accepted as well, and a comment may be indented with a tab.
  const ScriptRun r = run("# a comment\n\n   \n\t# indented\r\ncursor\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"cursor 1 1", "running"}));
}

TEST_F(Runner, AnEmptyScriptIsDoneAtOnce) {
  // With no command to wait for, the run stops before the missing-file tone is over, so even here
  // the state is "running".
  EXPECT_EQ(run("").lines, (std::vector<std::string>{"running"}));
  withTitle();
  EXPECT_EQ(run("# nothing\n").lines, (std::vector<std::string>{"running"}));
}

struct BadScript {
  const char* script;
  int line;
};

// Runner already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnreadableScript : public Runner, public ::testing::WithParamInterface<BadScript> {};

TEST_P(UnreadableScript, ExitsWith2NamingTheLineAndRunsNothing) {
  withTitle();
  const ScriptRun r = run(GetParam().script);
  EXPECT_EQ(r.status, 2);
  // No output at all, even where a valid `screen` comes before the mistake, shows that the script
  // is read in full before it runs. The message is evaluated only on failure, when front() has a
  // line to return.
  EXPECT_TRUE(r.lines.empty()) << r.lines.front();
  EXPECT_NE(r.errors.find("line " + std::to_string(GetParam().line)), std::string::npos) << r.errors;
}

INSTANTIATE_TEST_SUITE_P(Table, UnreadableScript,
                         ::testing::Values(BadScript{"screen\nfrobnicate\n", 2}, BadScript{"key F13\n", 1},
                                           BadScript{"screen\n\n# c\nkey a Ctrl+1\n", 4},
                                           BadScript{"key Code:0\n", 1}, BadScript{"key Code:256\n", 1},
                                           BadScript{"key Enterr\n", 1}, BadScript{"cursor\nwait soon\n", 2},
                                           BadScript{"clock 25:00:00.00\n", 1}, BadScript{"Screen\n", 1},
                                           BadScript{"idle\npng\n", 2}, BadScript{"png a.png b.png\n", 1}));

}  // namespace
}  // namespace kalbosh
