// The marks of a guess against the secret word.

#include <gtest/gtest.h>

#include "game/turns.h"

namespace kalbosh {
namespace {

constexpr auto W = LetterMark::white, G = LetterMark::green, O = LetterMark::orange;
using Marks = std::array<LetterMark, 5>;

GameState prepared(const std::string& secret, const std::string& guess) {
  GameState game;
  game.secretWord = secret;
  for (std::size_t p = 0; p < 5; ++p) {
    game.secretLetters[p] = secret.substr(p, 1);
    game.guessLetters[p] = guess.substr(p, 1);
  }
  return game;
}

Marks scored(const std::string& secret, const std::string& guess) {
  GameState game = prepared(secret, guess);
  computeRepeatFlags(game);
  scoreGuess(game);
  return game.marks;
}

struct ScoringCase {
  const char* secret;
  const char* guess;
  Marks marks;
};

void PrintTo(const ScoringCase& c, std::ostream* os) { *os << c.secret << " / " << c.guess; }

struct Scoring : ::testing::TestWithParam<ScoringCase> {};

TEST_P(Scoring, MarksEachPosition) {
  const ScoringCase& c = GetParam();
  EXPECT_EQ(scored(c.secret, c.guess), c.marks);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, Scoring,
                         ::testing::Values(ScoringCase{"BRAIN", "BRINE", {G, G, O, O, W}},
                                           ScoringCase{"BRAIN", "RADAR", {O, O, W, O, O}},
                                           ScoringCase{"SPOKE", "SPOON", {G, G, G, O, W}},
                                           ScoringCase{"SHEET", "THESE", {O, G, G, W, O}},
                                           ScoringCase{"THREE", "THERE", {G, G, O, W, G}},
                                           ScoringCase{"APPLE", "PLEAT", {O, W, W, O, W}},
                                           ScoringCase{"ALARM", "LLAMA", {W, G, G, O, O}},
                                           ScoringCase{"SHEET", "SHEEP", {G, G, G, G, W}},
                                           ScoringCase{"SHEET", "SHEET", {G, G, G, G, G}}));

INSTANTIATE_TEST_SUITE_P(
    CountsNeverBalanced, Scoring,
    ::testing::Values(
        // One secret N, yet every N of the guess not in place is orange beside the green one.
        ScoringCase{"BRAIN", "NNNNN", {O, O, O, O, G}},
        // E stands twice in place; the other copies are orange where the secret letter is single.
        ScoringCase{"SHEET", "EEEEE", {O, O, G, G, O}},
        // Where the secret's doubled A stands only green or white can show.
        ScoringCase{"ALARM", "RAAAA", {W, O, G, O, O}}, ScoringCase{"ALARM", "MRMLR", {W, O, W, O, O}},
        // A letter three times in the secret.
        ScoringCase{"EERIE", "IRERR", {W, W, O, O, W}}, ScoringCase{"BRAIN", "QQQQQ", {W, W, W, W, W}}));

TEST(RepeatFlags, MarkEveryPositionOfARepeatedSecretLetter) {
  struct Case {
    const char* secret;
    std::array<float, 5> flags;
  };
  for (const Case& c :
       {Case{"ALARM", {1, 0, 1, 0, 0}}, Case{"EERIE", {1, 1, 0, 0, 1}}, Case{"BRAIN", {0, 0, 0, 0, 0}},
        Case{"SHEET", {0, 0, 1, 1, 0}}, Case{"AAAAA", {1, 1, 1, 1, 1}}}) {
    GameState game = prepared(c.secret, "QQQQQ");
    computeRepeatFlags(game);
    EXPECT_EQ(game.repeatFlags, c.flags) << c.secret;
  }
}

TEST(RepeatFlags, DoNotDependOnTheGuess) {
  GameState a = prepared("APPLE", "PLEAT");
  GameState b = prepared("APPLE", "APPLE");
  computeRepeatFlags(a);
  computeRepeatFlags(b);
  EXPECT_EQ(a.repeatFlags, b.repeatFlags);
}

}  // namespace
}  // namespace kalbosh
