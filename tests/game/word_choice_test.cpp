// The built-in word list and the choice of the secret word.

#include "game/word_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "console/text_console_test_access.h"
#include "game/game_screen.h"
#include "game/word_data.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

constexpr std::uint32_t kMultiplier = 16598013, kIncrement = 12820163, kMask = 0xFFFFFF;

// The generator state whose next randomUnit is target / 2^24.
std::uint32_t stateBefore(std::uint32_t target) {
  // An odd number is its own inverse modulo 8, so the start value has 3 correct bits. Each pass
  // doubles them to 6, 12, 24 and 48, so five passes are more than enough for 32.
  std::uint32_t inverse = kMultiplier;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2 - kMultiplier * inverse;
  // Runs the generator's step backwards. The subtraction may wrap below zero without harm, since
  // 2^24 divides 2^32 and the mask keeps just the low 24 bits.
  return ((target - kIncrement) * inverse) & kMask;
}

struct WordChoiceTest : ::testing::Test {
  FakeMachine machine;
  Program program{machine.console, {}};
  WordList& words = program.vars.words;

  // Sets up the draw that chooseSecretWord will make, so a test can name the exact fraction,
  // gridValue / 2^24, instead of hunting for a seed.
  void chooseWithNext(std::uint32_t gridValue) {
    TextConsoleTestAccess::setRandomState(machine.console, stateBefore(gridValue));
    chooseSecretWord(program);
  }
};

// Ten commas separate eleven items, and 47 x 11 = 517: the 516 words and the end marker.
TEST(WordData, ElevenItemsOnEachOfFortySevenLines) {
  const auto& lines = wordDataLines();
  ASSERT_EQ(lines.size(), 47u);
  for (std::string_view line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 10) << line;
}

TEST_F(WordChoiceTest, LoadReadsAllWordsUpToTheEndMarker) {
  loadWordList(program);
  EXPECT_EQ(words.wordCount, 516);
  // Words are stored from index 1, so entry 0 stays empty, and the end marker is not stored as
  // entry 517.
  EXPECT_EQ(words.entries[0], "");
  EXPECT_EQ(words.entries[517], "");
  // The end marker was the last item of the data.
  try {
    machine.console.readDataItem();
    FAIL() << "data goes on after the end marker";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.number(), error::outOfData);
  }

  const auto fiveLower = [](const Text& w) {
    return w.size() == 5 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  };
  std::set<Text> distinct;
  for (std::size_t i = 1; i <= 516; ++i) {
    distinct.insert(words.entries[i]);
    // Entry 41 is "Angle", the one word stored with a capital.
    if (i != 41) {
      EXPECT_TRUE(fiveLower(words.entries[i])) << i << " " << words.entries[i];
    }
  }
  // Three words stand twice in the list, which leaves 516 - 3 = 513 different ones.
  EXPECT_EQ(distinct.size(), 513u);
}

TEST_F(WordChoiceTest, WordsStandAtTheirPlaces) {
  loadWordList(program);
  const std::pair<int, const char*> places[] = {
      {1, "poops"},
      {11, "bones"},
      {12, "atari"},
      {41, "Angle"},
      {44, "apple"},
      {100, "chart"},
      {232, "input"},
      {233, "union"},
      {273, "issue"},
      {274, "japan"},
      {308, "maria"},
      {413, "shirt"},
      {496, "today"},
      {507, "trial"},
      {515, "under"},
      {516, "undue"},
      // the three words that stand twice
      {6, "water"},
      {250, "water"},
      {14, "beach"},
      {62, "beach"},
      {16, "video"},
      {243, "video"},
  };
  for (auto [index, word] : places) EXPECT_EQ(words.entries[static_cast<std::size_t>(index)], word) << index;
}

// The first load reads the data to its end, so the second can succeed only if reading starts over
// from the first item.
TEST_F(WordChoiceTest, EveryGameReadsTheWholeListAgain) {
  loadWordList(program);
  resetProgramState(program);
  EXPECT_EQ(words.wordCount, 0);
  loadWordList(program);
  EXPECT_EQ(words.wordCount, 516);
  EXPECT_EQ(words.entries[1], "poops");
}

// "eind" and "Eind" are taken as ordinary words; "EIND" stops the load, and "after" is never
// counted.
TEST_F(WordChoiceTest, EndMarkerMatchesOnlyExactly) {
  FakeMachine other(ConsoleOptions{".", {"abcde,eind,Eind,EIND,after"}});
  Program p{other.console, {}};
  loadWordList(p);
  EXPECT_EQ(p.vars.words.wordCount, 3);
  EXPECT_EQ(p.vars.words.entries[3], "Eind");
}

// The index is u x (count - 1) + 1, rounded. With 516 words, u = 0 gives 1, and the largest u
// gives about 515.99997, which rounds to 516 and cannot go past the list.
TEST_F(WordChoiceTest, DrawBoundsPickTheFirstAndLastEntry) {
  loadWordList(program);
  chooseWithNext(0);
  EXPECT_EQ(words.wordIndex, 1);
  EXPECT_EQ(program.vars.game.secretWord, "POOPS");
  chooseWithNext(kMask);  // just below 1
  EXPECT_EQ(words.wordIndex, 516);
  EXPECT_EQ(program.vars.game.secretWord, "UNDUE");
}

// Ties round to the even neighbour, so 1.5 goes up to 2 but 2.5 goes down to 2. The second case
// tells this apart from rounding halves up, which would give 3. The entries are filled in by hand
// to keep the fractions exact.
TEST_F(WordChoiceTest, HalfwayValuesGoToTheEvenEntry) {
  words.entries[1] = "aaaaa";
  words.entries[2] = "bbbbb";
  words.entries[3] = "ccccc";
  words.wordCount = 2;
  chooseWithNext(1u << 23);  // u = 0.5: v = 1.5
  EXPECT_EQ(words.wordIndex, 2);
  words.wordCount = 3;
  chooseWithNext(3u << 22);  // u = 0.75: v = 2.5
  EXPECT_EQ(words.wordIndex, 2);
  EXPECT_EQ(program.vars.game.secretWord, "BBBBB");
  chooseWithNext((3u << 22) + 1);  // just above halfway
  EXPECT_EQ(words.wordIndex, 3);
}

TEST_F(WordChoiceTest, SecretWordIsTheEntryInUpperCase) {
  loadWordList(program);
  chooseWithNext(1303085);  // 1303085 / 2^24 x 515 + 1 = 41.00001
  EXPECT_EQ(words.wordIndex, 41);
  EXPECT_EQ(program.vars.game.secretWord, "ANGLE");
  EXPECT_EQ(words.entries[41], "Angle");  // the list keeps the word as stored

  // Only a to z change.
  words.entries[2] = "a\x82z{`";
  // The backquote and the brace sit just outside a to z in the character table, and 82 hex lies
  // beyond ASCII. With three words, u = 0.5 gives 0.5 x 2 + 1 = 2, the entry just set.
  words.wordCount = 3;
  chooseWithNext(1u << 23);  // v = 2
  EXPECT_EQ(program.vars.game.secretWord, "A\x82Z{`");
}

TEST_F(WordChoiceTest, NewGameAtNoonAndAHalfSecondPlaysShirt) {
  // 12:00:00.50 folds 58F5 (hex) into the start state, whose low byte is 0; the next draw is
  // 13418435 / 2^24, and 13418435 / 2^24 x 515 + 1 = 412.898 rounds to entry 413.
  machine.host.time = {12, 0, 0, 50};
  machine.console.setTextMode();
  EXPECT_EQ(runNewGame(program), ShellState::turns);
  // The state equals the value of that first draw, so the new game has drawn exactly once.
  EXPECT_EQ(machine.console.randomState(), 13418435u);
  EXPECT_EQ(words.wordCount, 516);
  EXPECT_EQ(words.wordIndex, 413);
  EXPECT_EQ(program.vars.game.secretWord, "SHIRT");
}

// Entry 600 lies beyond the 516 loaded words, so loading alone would not overwrite it; it is empty
// only because the state was reset first.
TEST_F(WordChoiceTest, NewGameStartsFromAFreshState) {
  machine.console.setTextMode();
  program.vars.game.rowBase = 12;
  program.vars.game.turn = 4;
  program.vars.game.guessLetters[0] = "Q";
  program.vars.words.entries[600] = "stale";
  runNewGame(program);
  EXPECT_EQ(program.vars.game.rowBase, 0);
  EXPECT_EQ(program.vars.game.turn, 0);
  EXPECT_EQ(program.vars.game.guessLetters[0], "");
  EXPECT_EQ(program.vars.words.entries[600], "");
  EXPECT_EQ(words.wordCount, 516);
  EXPECT_EQ(program.vars.game.secretWord.size(), 5u);
}

}  // namespace
}  // namespace kalbosh
