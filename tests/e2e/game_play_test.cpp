// Whole games played through kalbosh-headless scripts. At 12:00:00.50 the first game's secret
// word is SHIRT.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/script_run.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

using testing::attribute;
using testing::cells;
using testing::ScriptRun;
using testing::ToneEvent;

// Columns from..to of a row.
std::u32string text(const ScriptRun& run, std::size_t screen, int row, int from, int to) {
  // Both ends count, so 3 to 9 reads the seven cells of KALBOSH. Screens are numbered from 0 in
  // the order the script prints them.
  return cells(run.screens.at(screen), row, from, to - from + 1);
}
// Shares its page number with text(), so a script has to print attrs right after each screen whose
// colours are checked.
int attr(const ScriptRun& run, std::size_t page, int row, int column) {
  return attribute(run.attrs.at(page), row, column);
}

// Gives each test its own picture folder, made before the script runs and removed afterwards.
struct GamePlay : ::testing::Test {
  fs::path dir;

  GamePlay() {
    // The test name and the process id together keep tests running at the same time out of each
    // other's folder.
    dir = fs::temp_directory_path() /
          ("kalbosh-game-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A title picture: a memory image of the whole page, segment B800, offset 0, 4000 bytes.
    std::ofstream title(dir / "KALBOSH.QZ1", std::ios::binary);
    // Two-byte values stand low byte first: A0 0F is 0x0FA0, the 4000 bytes that the 2000 pairs
    // below fill.
    const unsigned char header[] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
    title.write(reinterpret_cast<const char*>(header), sizeof header);
    // Each cell is a character followed by its attribute; 0x1E is 14 on 1. The stream closes when
    // the constructor ends, so the file is complete before play() starts the program.
    for (int i = 0; i < 2000; ++i) title << 'T' << '\x1E';
  }
  ~GamePlay() override { fs::remove_all(dir); }

  // Puts the fixed clock and the key that leaves the title in front of the script. The clock has
  // to come first, because the expected colours all rest on the word it leads to.
  ScriptRun play(const std::string& script) {
    ScriptRun run = testing::runScript("clock 12:00:00.50\nidle\nkey Space\nidle\n" + script, dir);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // method must return the run.
    EXPECT_EQ(run.status, 0) << run.errors;
    return run;
  }
};

// The background is the high hex digit and the foreground the low one: 0x6F is 6 * 16 + 15.
constexpr int kWhite = 0x7F, kGreen = 0x2F, kOrange = 0x6F;  // 15 on 7, 15 on 2, 15 on 6
// Integer division drops the fraction, and the divisors are compared exactly: 1193180 / 400 is
// 2982, not 2983.
constexpr long kWhiteDivisor = 1193180 / 99, kGreenDivisor = 1193180 / 800, kOrangeDivisor = 1193180 / 400;
constexpr long kRestDivisor = 1193180 / 29999;

// The boxes of guess t show these letters in these colours.
void expectRow(const ScriptRun& run, std::size_t page, int t, const std::u32string& letters,
               std::array<int, 5> colours) {
  // Boxes are five cells wide with no gap, so they start at columns 28, 33, 38, 43 and 48. Guess t
  // counts from 1 and takes rows 3t to 3t + 2: guess 1 has rows 3 to 5, guess 6 rows 18 to 20.
  for (std::size_t p = 0; p < 5; ++p) {
    const int left = 28 + 5 * static_cast<int>(p);
    EXPECT_EQ(text(run, page, 3 * t, left, left + 4), U"┌───┐") << "guess " << t;
    EXPECT_EQ(text(run, page, 3 * t + 1, left, left + 4), std::u32string(U"│ ") + letters[p] + U" │")
        << "guess " << t;
    EXPECT_EQ(text(run, page, 3 * t + 2, left, left + 4), U"└───┘") << "guess " << t;
    // Border, padding and letter must share one colour, so all fifteen cells of the box are
    // checked.
    for (int r = 3 * t; r <= 3 * t + 2; ++r)
      for (int c = left; c <= left + 4; ++c)
        EXPECT_EQ(attr(run, page, r, c), colours[p]) << "guess " << t << " " << r << "," << c;
  }
}

// An unused row is dark grey on black across all five boxes, columns 28 to 52; the characters are
// checked in the first box.
void expectEmptyRow(const ScriptRun& run, std::size_t page, int t) {
  for (int r = 3 * t; r <= 3 * t + 2; ++r)
    for (int c = 28; c <= 52; ++c) EXPECT_EQ(attr(run, page, r, c), 0x08) << r << "," << c;
  EXPECT_EQ(text(run, page, 3 * t + 1, 28, 32), U"│   │");
}

// Lit panel letters are bright white on blue, the others dark grey on blue.
void expectPanel(const ScriptRun& run, std::size_t page, const std::string& lit) {
  // Letters run three to a row with a blank column between them: R is k = 17, so it sits at row
  // 10, column 9. Unlit letters are checked too, so a letter lit by mistake fails; the order of
  // letters in lit doesn't matter.
  for (int k = 0; k < 26; ++k) {
    const int row = 5 + k / 3, column = 5 + 2 * (k % 3);
    const char letter = static_cast<char>('A' + k);
    EXPECT_EQ(cells(run.screens.at(page), row, column, 1).at(0), static_cast<char32_t>(letter));
    EXPECT_EQ(attr(run, page, row, column), lit.find(letter) != std::string::npos ? 0x1F : 0x18) << letter;
  }
}

// The five cells inside the guess box, whose borders stand in columns 37 and 43. A dot marks a
// place still to be filled.
std::u32string field(const ScriptRun& run, std::size_t screen) { return text(run, screen, 23, 38, 42); }

TEST_F(GamePlay, AGuessAppearsBoxByBoxWithItsTonesAndLightsThePanel) {
  const ScriptRun run = play(
      "screen\n"
      "attrs\n"
      "type crAne\n"
      "key Enter\n"
      "wait 150\n"
      "screen\n"
      "attrs\n"
      "idle\n"
      "wait 1000\n"
      "screen\n"
      "attrs\n"
      "tones\n");
  // Stops here if a screen is missing, before the checks below index into the list.
  ASSERT_EQ(run.screens.size(), 3u);
  ASSERT_FALSE(run.ended);

  // The game screen with an empty board and the guess box waiting.
  EXPECT_EQ(text(run, 0, 1, 1, 3), U"┌──");
  EXPECT_EQ(text(run, 0, 2, 3, 9), U"KALBOSH");
  EXPECT_EQ(text(run, 0, 24, 3, 19), U"PRESS ESC TO EXIT");
  EXPECT_EQ(text(run, 0, 24, 72, 80), U"KALBOSH │");
  EXPECT_EQ(text(run, 0, 25, 79, 80), U"─┘");
  for (int t = 1; t <= 6; ++t) expectEmptyRow(run, 0, t);
  EXPECT_EQ(text(run, 0, 22, 37, 43), U"┌─────┐");
  EXPECT_EQ(text(run, 0, 23, 37, 43), U"│.....│");
  EXPECT_EQ(attr(run, 0, 22, 37), 0x09);
  EXPECT_EQ(attr(run, 0, 23, 38), 0x0F);
  expectPanel(run, 0, "");

  // Against SHIRT: C white, R orange, A white, N white, E white. Shortly after Enter the first
  // two boxes stand, the third not yet.
  EXPECT_EQ(field(run, 1), U"CRANE");
  // Column 30 + 5p is the letter's own cell, two to the right of the box's left border.
  for (int p = 0; p < 2; ++p) EXPECT_EQ(attr(run, 1, 4, 30 + 5 * p), (p == 1 ? kOrange : kWhite));
  EXPECT_EQ(attr(run, 1, 4, 40), 0x08);
  EXPECT_EQ(text(run, 1, 4, 38, 42), U"│   │");

  // Once the row is done the next guess box waits; the panel shows the tried letters.
  expectRow(run, 2, 1, U"CRANE", {kWhite, kOrange, kWhite, kWhite, kWhite});
  expectEmptyRow(run, 2, 2);
  EXPECT_EQ(field(run, 2), U".....");
  expectPanel(run, 2, "CRANE");

  const std::vector<ToneEvent> tones = run.startedTones();
  // One tone and one rest for each of the five boxes.
  ASSERT_EQ(tones.size(), 10u);
  const long divisors[] = {kWhiteDivisor, kOrangeDivisor, kWhiteDivisor, kWhiteDivisor, kWhiteDivisor};
  for (int box = 0; box < 5; ++box) {
    const std::size_t at = static_cast<std::size_t>(box) * 2;
    const ToneEvent& tone = tones[at];
    const ToneEvent& rest = tones[at + 1];
    // A box lasts 198 ticks, 66 of tone and 132 of rest, so the fifth tone starts 792 ticks after
    // the first. Times are taken from the first tone, which leaves the moment of Enter out of the
    // comparison.
    EXPECT_EQ(static_cast<long>(tone.tick - tones[0].tick), 198 * box);
    EXPECT_EQ(tone.length, 66);
    EXPECT_EQ(tone.divisor, divisors[box]);
    EXPECT_EQ(static_cast<long>(rest.tick - tones[0].tick), 198 * box + 66);
    EXPECT_EQ(rest.length, 132);
    EXPECT_EQ(rest.divisor, kRestDivisor);
  }
}

// The first part mixes A and B with a digit, a space, a question mark and special keys. The second
// presses Enter on two letters, takes B back and types five more, one too many.
TEST_F(GamePlay, TheFieldTakesLettersOnlyAndBackspaceCorrects) {
  const ScriptRun run = play(
      "type ab1 ?\n"
      "key Up F2 Tab Code:130\n"
      "wait 10\n"
      "screen\n"
      "attrs\n"
      "key Enter Backspace\n"
      "type xyzwv\n"
      "wait 10\n"
      "screen\n"
      "attrs\n"
      "key Enter\n"
      "idle\n"
      "wait 1000\n"
      "screen\n"
      "attrs\n"
      "tones\n");
  ASSERT_EQ(run.screens.size(), 3u);
  EXPECT_EQ(field(run, 0), U"AB...");
  EXPECT_EQ(field(run, 1), U"AXYZW");  // the sixth letter found no room
  expectRow(run, 2, 1, U"AXYZW", {kWhite, kWhite, kWhite, kWhite, kWhite});
  EXPECT_EQ(field(run, 2), U".....");
  // B was taken back and V found no room, so neither lights up.
  expectPanel(run, 2, "AWXYZ");
  const std::vector<ToneEvent> tones = run.startedTones();
  // Ten events are one row's worth: Enter on the unfinished AB scored nothing and made no tone.
  ASSERT_EQ(tones.size(), 10u);
  for (int box = 0; box < 5; ++box)
    EXPECT_EQ(tones[static_cast<std::size_t>(2 * box)].divisor, kWhiteDivisor);
}

TEST_F(GamePlay, EscInTheFieldSaysByeBye) {
  const ScriptRun run = play(
      "type sh\n"
      "key Esc\n"
      "idle\n"
      "screen\n"
      "attrs\n"
      "cursor\n");
  ASSERT_TRUE(run.ended);
  ASSERT_EQ(run.screens.size(), 1u);
  EXPECT_EQ(text(run, 0, 1, 1, 80), U"Bye-bye!" + std::u32string(72, U' '));
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(text(run, 0, r, 1, 80), std::u32string(80, U' ')) << r;
  // An attrs row is a string with two hex digits per cell, 160 characters for 80 columns.
  std::string greyOnBlack;
  for (int c = 1; c <= 80; ++c) greyOnBlack += "07";
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.attrs[0][static_cast<std::size_t>(r - 1)], greyOnBlack) << r;
  ASSERT_EQ(run.cursors.size(), 1u);
  EXPECT_EQ(run.cursors[0], "2 1");
}

TEST_F(GamePlay, TheRightWordTurnsAllFiveBoxesGreen) {
  // Once the first row has sounded, the second guess starts on a quiet speaker: its last box is
  // drawn about 1.02 s after Enter and the celebration begins about 1.36 s after it.
  const ScriptRun run = play(
      "type hints\n"
      "key Enter\n"
      "idle\n"
      "wait 1000\n"
      "type shirt\n"
      "key Enter\n"
      "wait 1200\n"
      "screen\n"
      "attrs\n"
      "tones\n");
  ASSERT_EQ(run.screens.size(), 1u);
  // H, I, T and S are all in SHIRT but each stands one or more places off; N is not in it.
  expectRow(run, 0, 1, U"HINTS", {kOrange, kOrange, kWhite, kOrange, kOrange});
  expectRow(run, 0, 2, U"SHIRT", {kGreen, kGreen, kGreen, kGreen, kGreen});
  // The winning guess stays in the field, as no further guess is awaited.
  EXPECT_EQ(field(run, 0), U"SHIRT");
  expectPanel(run, 0, "HINTSR");
  const std::vector<ToneEvent> tones = run.startedTones();
  // The first row fills events 0 to 9, and the second row's tones stand at 10, 12, 14 and 16.
  // Eighteen events cover those four boxes with their rests; the count is a minimum because the
  // celebration may add more.
  ASSERT_GE(tones.size(), 18u);
  for (int box = 5; box < 9; ++box)
    EXPECT_EQ(tones[static_cast<std::size_t>(2 * box)].divisor, kGreenDivisor);
}

TEST_F(GamePlay, SixWrongGuessesLeadToTheLossScreen) {
  std::string guesses;
  for (const char* w : {"brain", "hints", "trash", "qqqqq", "ttttt"})
    guesses += "type " + std::string(w) + "\nkey Enter\nidle\nwait 1000\n";
  // The last guess is followed by wait, not idle: idle would run on past the loss screen into the
  // next game, as the test below relies on.
  const ScriptRun run = play(guesses +
                             "type shire\n"
                             "key Enter\n"
                             "wait 1200\n"
                             "screen\n"
                             "attrs\n"
                             "wait 3000\n"
                             "screen\n");
  ASSERT_EQ(run.screens.size(), 2u);
  expectRow(run, 0, 1, U"BRAIN", {kWhite, kOrange, kWhite, kOrange, kWhite});
  expectRow(run, 0, 2, U"HINTS", {kOrange, kOrange, kWhite, kOrange, kOrange});
  expectRow(run, 0, 3, U"TRASH", {kOrange, kOrange, kWhite, kOrange, kOrange});
  expectRow(run, 0, 4, U"QQQQQ", {kWhite, kWhite, kWhite, kWhite, kWhite});
  // Repeated letters are not counted off: SHIRT has one T, yet the four misplaced ones are orange
  // even though the fifth is green.
  expectRow(run, 0, 5, U"TTTTT", {kOrange, kOrange, kOrange, kOrange, kGreen});
  expectRow(run, 0, 6, U"SHIRE", {kGreen, kGreen, kGreen, kGreen, kWhite});
  EXPECT_EQ(field(run, 0), U"SHIRE");
  // The panel gathers letters over all six guesses, each named once here.
  expectPanel(run, 0, "BRAINHTSQE");
  // No seventh guess box: the loss screen reveals the word on the bottom row.
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(text(run, 1, 25, 14, 68), U"SORRY, YOU DIDN'T GUESS THE WORD. THE WORD WAS \"SHIRT\".");
}

// The idle after the sixth guess carries the run through the loss screen to the new game's guess
// box.
TEST_F(GamePlay, TheGameAfterALossStartsOnTheSameScreen) {
  std::string script = "screen\nattrs\n";
  for (const char* w : {"brain", "hints", "trash", "qqqqq", "ttttt", "shire"})
    script += "type " + std::string(w) + "\nkey Enter\nidle\n";
  const ScriptRun run = play(script + "screen\nattrs\n");
  ASSERT_EQ(run.screens.size(), 2u);
  ASSERT_FALSE(run.ended);
  // Whole pages are compared, so a leftover box, panel letter, field entry or loss message would
  // show up as a difference.
  EXPECT_EQ(run.screens[1], run.screens[0]);
  EXPECT_EQ(run.attrs[1], run.attrs[0]);
}

}  // namespace
}  // namespace kalbosh
