// The turn loop: rows of coloured boxes with their tones, the letter panel, the ways out.

#include "game/turns.h"

#include <gtest/gtest.h>

#include <set>

#include "game/game_screen.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

constexpr auto W = LetterMark::white, G = LetterMark::green, O = LetterMark::orange;
using Marks = std::array<LetterMark, 5>;

// Colour numbers of the text palette: 2 is green, 6 stands in for orange and 7 is light grey.
int backgroundOf(LetterMark m) { return m == G ? 2 : m == O ? 6 : 7; }
int frequencyOf(LetterMark m) { return m == G ? 800 : m == O ? 400 : 99; }

// Starts each test just after a new game, with the word chosen and the screen drawn but no turn
// played. The members depend on their order: console refers into machine, program is built on
// console, and game refers into program.
struct TurnsTest : ::testing::Test {
  FakeMachine machine;
  TextConsole& console = machine.console;
  Program program{console, {}};
  GameState& game = program.vars.game;

  TurnsTest() {
    machine.host.time = {12, 0, 0, 50};  // the secret word is SHIRT
    console.setTextMode();
    runNewGame(program);
  }

  // Queues each word with Enter (13) behind it before the turn loop runs, so the loop finds its
  // input waiting.
  void guesses(std::initializer_list<const char*> words) {
    for (const char* w : words) {
      machine.type(w);
      machine.press({PcKey::character(13)});
    }
  }

  // Plays until the queued keys are used up and the fake host throws StarvedForKeys, one minute of
  // machine time from now. The page and the game state then stay as they were while the turn was
  // waiting, ready to be checked.
  ShellState runOutOfKeys() {
    machine.host.starveAfter = console.now() + 60 * kPitHz;
    return runTurns(program);
  }

  // The row of boxes of guess t shows these letters in these marks' colours.
  void expectRow(int t, const std::string& letters, const Marks& marks) {
    const Page& page = console.page();
    // Each guess takes three screen rows: guess 1 has rows 3 to 5, guess 6 has rows 18 to 20.
    const int top = 3 * t;
    for (int p = 1; p <= 5; ++p) {
      const auto slot = static_cast<std::size_t>(p - 1);
      const auto attr = attributeOf(15, backgroundOf(marks[slot]));
      const int left = boxColumn(p);
      for (int r = top; r <= top + 2; ++r)
        for (int c = left; c <= left + 4; ++c)
          EXPECT_EQ(cellAttr(page, r, c), attr) << "guess " << t << " row " << r << " column " << c;
      EXPECT_EQ(cellChar(page, top + 1, left + 2), static_cast<std::uint8_t>(letters[slot])) << "guess " << t;
      // Codes 218 and 217 are the upper left and lower right corners of the frame, so these two
      // checks pin down opposite ends of the box.
      EXPECT_EQ(cellChar(page, top, left), 218);
      EXPECT_EQ(cellChar(page, top + 2, left + 4), 217);
    }
  }

  // Columns 28 to 52 span all five boxes; dark grey on black means that no guess has coloured
  // them.
  void expectEmptyRow(int t) {
    for (int r = 3 * t; r <= 3 * t + 2; ++r)
      for (int c = 28; c <= 52; ++c)
        EXPECT_EQ(cellAttr(console.page(), r, c), attributeOf(8, 0)) << r << "," << c;
  }

  // Exactly these letters are lit in the panel.
  void expectPanel(const std::string& lit) {
    // Goes through the whole alphabet, so a letter lit by mistake fails just as a missing one
    // does. The letter stands in the middle of its cell, one column right of cell.column.
    for (int k = 1; k <= 26; ++k) {
      const char letter = static_cast<char>('A' + k - 1);
      const PanelCell cell = panelCell(k);
      const bool on = lit.find(letter) != std::string::npos;
      EXPECT_EQ(cellChar(console.page(), cell.row, cell.column + 1), static_cast<std::uint8_t>(letter));
      EXPECT_EQ(cellAttr(console.page(), cell.row, cell.column + 1),
                on ? attributeOf(15, 1) : attributeOf(8, 1))
          << letter;
    }
  }

  std::string field() const {
    std::string s;
    for (int c = 38; c <= 42; ++c) s += static_cast<char>(cellChar(console.page(), 23, c));
    return s;
  }
};

// Follows a lost game to its end and checks both the screen and the state handed on. The words are
// typed in mixed case, yet boxes, panel and field must show capitals.
TEST_F(TurnsTest, SixWrongGuessesColourSixRowsAndLeadToTheLossScreen) {
  ASSERT_EQ(game.secretWord, "SHIRT");
  guesses({"brain", "Hints", "trash", "QQQQQ", "tttTT", "shire"});
  EXPECT_EQ(runTurns(program), ShellState::lossScreen);

  expectRow(1, "BRAIN", {W, O, W, O, W});
  expectRow(2, "HINTS", {O, O, W, O, O});
  expectRow(3, "TRASH", {O, O, W, O, O});
  expectRow(4, "QQQQQ", {W, W, W, W, W});
  // Only the last T is in place, but the other four are orange: a guessed letter is not used up by
  // a match elsewhere.
  expectRow(5, "TTTTT", {O, O, O, O, G});
  expectRow(6, "SHIRE", {G, G, G, G, W});
  // Nothing below the sixth row; no seventh guess box: the field still shows the last guess.
  for (int c = 28; c <= 52; ++c) EXPECT_EQ(cellChar(console.page(), 21, c), 32);
  EXPECT_EQ(field(), "SHIRE");
  expectPanel("BRAINHTSQE");

  // The turn has moved one past the sixth, while rowBase is 3 x 6 = 18, the top of the last
  // coloured row. The secret word has to survive because the loss screen prints it; the letters,
  // marks and flags of the guess are cleared.
  EXPECT_EQ(game.turn, 7);
  EXPECT_EQ(game.rowBase, 18);
  EXPECT_EQ(game.secretWord, "SHIRT");
  for (std::size_t p = 0; p < 5; ++p) {
    EXPECT_EQ(game.guessLetters[p], "");
    EXPECT_EQ(game.marks[p], W);
    EXPECT_EQ(game.repeatFlags[p], 0);
  }
}

// A box takes 66 ticks of tone and 132 of rest, 198 in all. Box 7, counted from 0, therefore
// starts at tick 1386 and its rest at 1452. None of the six guesses is the secret word, so 30
// boxes give 60 entries.
TEST_F(TurnsTest, EachBoxSoundsItsMarkToneThenARestInAFixedRhythm) {
  guesses({"brain", "tttTT", "shire", "qqqqq", "hints", "crane"});
  const std::vector<Marks> rows = {{W, O, W, O, W}, {O, O, O, O, G}, {G, G, G, G, W},
                                   {W, W, W, W, W}, {O, O, W, O, O}, {W, O, W, W, W}};
  runTurns(program);
  console.waitForTonesToEnd();

  const auto tones = machine.speaker.tones();
  ASSERT_EQ(tones.size(), 60u);
  const Cycles first = tones[0].at;
  for (std::size_t box = 0; box < 30; ++box) {
    const auto& tone = tones[2 * box];
    const auto& rest = tones[2 * box + 1];
    // Box 9, for example, is rows[1][4], the green T, and so sounds at 800 Hz.
    const LetterMark mark = rows[box / 5][box % 5];
    // Tone and rest follow each other without a gap, and so do the boxes, across turns too.
    EXPECT_EQ(tone.at - first, 198 * box * kPlayerTickCycles) << "box " << box;
    EXPECT_EQ(tone.length, 66) << "box " << box;
    EXPECT_EQ(tone.divisor, 1193180 / frequencyOf(mark)) << "box " << box;
    EXPECT_EQ(rest.at - first, (198 * box + 66) * kPlayerTickCycles) << "box " << box;
    EXPECT_EQ(rest.length, 132);
    // A rest is recorded as a tone of its own at 29999 Hz, which is why it counts among the 60.
    EXPECT_EQ(rest.divisor, 1193180 / 29999);
  }
}

TEST_F(TurnsTest, TheCorrectGuessGoesStraightToTheCelebration) {
  // The third word is there to show that the loop stops at the win: its row must stay empty.
  guesses({"hints", "sHiRt", "brain"});
  EXPECT_EQ(runTurns(program), ShellState::winCelebration);
  expectRow(1, "HINTS", {O, O, W, O, O});
  expectRow(2, "SHIRT", {G, G, G, G, G});
  expectEmptyRow(3);
  // Nothing is cleared on the way: the field, the panel and the winning guess stay.
  EXPECT_EQ(field(), "SHIRT");
  expectPanel("HINTSRT");
  // Unlike after a wrong guess, the turn is not advanced and the guess is not cleared. The
  // celebration needs guessLetters and rowBase, here 3 x 2 = 6, to find and redraw the winning
  // row.
  EXPECT_EQ(game.turn, 2);
  EXPECT_EQ(game.rowBase, 6);
  EXPECT_EQ(game.guessText, "SHIRT");
  const std::array<Text, 5> letters = {"S", "H", "I", "R", "T"};
  EXPECT_EQ(game.guessLetters, letters);
  EXPECT_EQ(game.marks, (Marks{G, G, G, G, G}));

  console.waitForTonesToEnd();
  const auto tones = machine.speaker.tones();
  ASSERT_EQ(tones.size(), 20u);
  // Entries 0 to 9 belong to the first guess; from 10 on the even ones are the mark tones and the
  // odd ones the rests.
  for (std::size_t i = 10; i < 20; i += 2) EXPECT_EQ(tones[i].divisor, 1193180 / 800);
}

// A repeated guess is accepted as a full turn, and letters already lit in the panel stay lit.
TEST_F(TurnsTest, TheSameGuessTwiceColoursBothRowsAlike) {
  guesses({"tarts", "tarts"});
  EXPECT_THROW(runOutOfKeys(), testing::StarvedForKeys);
  expectRow(1, "TARTS", {O, W, O, O, O});
  expectRow(2, "TARTS", {O, W, O, O, O});
  expectEmptyRow(3);
  expectPanel("TARS");
  // The third turn has drawn its guess box and waits in it.
  EXPECT_EQ(field(), ".....");
  EXPECT_EQ(game.turn, 3);
}

// While a turn waits for its guess, rowBase is still that of the turn before: 0 in turn 1, and 3 x
// 3 = 9 in turn 4.
TEST_F(TurnsTest, RowBaseStartsAtZeroAndFollowsTheTurns) {
  EXPECT_EQ(game.rowBase, 0);
  EXPECT_THROW(runOutOfKeys(), testing::StarvedForKeys);
  EXPECT_EQ(game.rowBase, 0);
  EXPECT_EQ(game.turn, 1);
  guesses({"qqqqq", "wwwww", "zzzzz"});
  EXPECT_THROW(runOutOfKeys(), testing::StarvedForKeys);
  EXPECT_EQ(game.rowBase, 9);
  EXPECT_EQ(game.turn, 4);
}

// Calls the panel update without scoring anything, so only the letters can decide what lights up.
// A comes twice, and Y and Z are neighbours at the end of the alphabet.
TEST(LetterPanel, LightsEveryLetterOfTheGuessWhateverItsMark) {
  FakeMachine machine;
  machine.console.setTextMode();
  drawGameScreen(machine.console);
  GameState game;
  const std::array<Text, 5> letters = {"Z", "A", "Y", "A", "M"};
  game.guessLetters = letters;
  updateLetterPanel(machine.console, game);
  const Page& page = machine.console.page();
  for (int k = 1; k <= 26; ++k) {
    const PanelCell cell = panelCell(k);
    const char letter = static_cast<char>('A' + k - 1);
    const bool lit = letter == 'Z' || letter == 'A' || letter == 'Y' || letter == 'M';
    const auto attr = lit ? attributeOf(15, 1) : attributeOf(8, 1);
    // An unlit letter's blanks may carry a lit neighbour's colours.
    const int from = lit ? cell.column : cell.column + 1, to = lit ? cell.column + 2 : cell.column + 1;
    for (int c = from; c <= to; ++c)
      EXPECT_EQ(cellAttr(page, cell.row, c), attr) << letter << " column " << c;
    EXPECT_EQ(cellChar(page, cell.row, cell.column + 1), static_cast<std::uint8_t>(letter));
  }
  // Z's trailing blank lands on the blank where a 27th letter would stand; the side stays.
  EXPECT_EQ(cellChar(page, 13, 8), 32);
  EXPECT_EQ(cellAttr(page, 13, 8), attributeOf(15, 1));
  EXPECT_EQ(cellChar(page, 13, 11), 179);
  EXPECT_EQ(cellAttr(page, 13, 11), attributeOf(8, 1));
}

}  // namespace
}  // namespace kalbosh
