// A lost game through the headless runner: the word revealed, scattered, swept, and the next game.
#include <gtest/gtest.h>

#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

struct LossEnd : ::testing::Test {
  EndingPictures pictures;
  // The sixth guess is entered with the tone log just emptied; three seconds later the sweep is
  // sounding over the scattered words; then the next game asks for its first guess.
  ScriptRun lose() {
    std::string s = toFirstGuess() + sixWrongGuesses();
    // Before the last guess, once the fifth guess's tones have died away, empty the tone log.
    s.insert(s.rfind("type qqqqq\n"), "wait 500\ntones\n");
    s += "wait 3000\nscreen\nattrs\nidle\nscreen\npalette\ntones\n";
    return runScript(s, pictures.path());
  }
};

TEST_F(LossEnd, RevealsTheWordOverCopiesInRandomColours) {
  ScriptRun t = lose();
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 2u);
  ASSERT_EQ(t.attrs.size(), 1u);
  const auto& screen = t.screens[0];
  const auto& attrs = t.attrs[0];
  EXPECT_EQ(cells(screen, 25, 14, 55), glyphs("SORRY, YOU DIDN'T GUESS THE WORD. THE WORD WAS \"SHIRT\"."));
  for (int c = 14; c <= 68; ++c) EXPECT_EQ(attribute(attrs, 25, c), 0x8E) << "column " << c;
  // 384 copies, column by column, each drawing its background and then its foreground from the
  // generator, which stands where the choice of the secret word left it.
  std::uint32_t state = kStateAfterFirstChoice;
  int copies = 0;
  for (int c = 1; c <= 76; c += 5)
    for (int r = 1; r <= 24; ++r) {
      ++copies;
      state = nextRandomState(state);
      int background = sevenths(state);
      state = nextRandomState(state);
      int foreground = sevenths(state) + 7;
      ASSERT_EQ(cells(screen, r, c, 5), glyphs(kFirstSecret)) << "row " << r << " column " << c;
      for (int k = 0; k < 5; ++k)
        ASSERT_EQ(attribute(attrs, r, c + k), background * 16 + foreground)
            << "row " << r << " column " << c + k;
      ASSERT_NE(background, foreground);
    }
  EXPECT_EQ(copies, 384);
}

TEST_F(LossEnd, SweepFallsFrom2050HzAndTheNextGameCutsItsLastTones) {
  ScriptRun t = lose();
  ASSERT_EQ(t.status, 0) << t.errors;
  // The sixth guess's five white boxes with their rests, then the sweep.
  const std::vector<ToneEvent> tones = t.lastTones();
  ASSERT_GT(tones.size(), 10u);
  for (std::size_t k = 0; k < 10; k += 2) {
    EXPECT_EQ(tones[k].divisor, divisorOf(99));
    EXPECT_EQ(tones[k + 1].divisor, divisorOf(29999));
  }
  std::vector<int> sweep;
  for (int i = 1999; i >= 1; i -= 90)
    for (int s = 1; s <= 50; ++s) {
      sweep.push_back(divisorOf(50 + s + i));
      sweep.push_back(divisorOf(48 + 3 * s + i));
    }
  ASSERT_EQ(sweep.size(), 2300u);
  EXPECT_EQ(sweep.front(), divisorOf(2050));
  EXPECT_EQ(sweep[2298], divisorOf(119));
  EXPECT_EQ(sweep[2299], divisorOf(217));
  std::size_t played = 0;
  for (std::size_t k = 10; k < tones.size() && !tones[k].stop; ++k, ++played) {
    ASSERT_LT(played, sweep.size());
    EXPECT_EQ(tones[k].divisor, sweep[played]) << "sweep tone " << played + 1;
    EXPECT_EQ(tones[k].length, 1) << "sweep tone " << played + 1;
    std::uint64_t previousEnd = tones[k - 1].tick + static_cast<std::uint64_t>(tones[k - 1].length);
    EXPECT_EQ(tones[k].tick, previousEnd) << "sweep tone " << played + 1 << " follows without a gap";
  }
  // The reset of the next game stops the player while the last tone or two still wait.
  EXPECT_GE(played, 2298u);
  EXPECT_LT(played, 2300u);
  ASSERT_EQ(tones.size(), 10 + played + 1);
  EXPECT_TRUE(tones.back().stop);
}

TEST_F(LossEnd, NextGameStartsWithoutAKey) {
  ScriptRun t = lose();
  ASSERT_EQ(t.status, 0) << t.errors;
  EXPECT_FALSE(t.ended);
  ASSERT_EQ(t.screens.size(), 2u);
  const auto& board = t.screens[1];
  EXPECT_EQ(cells(board, 2, 3, 7), glyphs("KALBOSH"));
  EXPECT_EQ(cells(board, 24, 3, 17), glyphs("PRESS ESC TO EXIT"));
  EXPECT_EQ(cells(board, 23, 38, 5), glyphs(".....")) << "the new guess field waits, empty";
  // The board is drawn afresh: the first row of boxes is empty again.
  EXPECT_EQ(cells(board, 4, 28, 25), glyphs("\xB3   \xB3\xB3   \xB3\xB3   \xB3\xB3   \xB3\xB3   \xB3"));
  ASSERT_EQ(t.palettes.size(), 1u);
  EXPECT_EQ(t.palettes[0][0], 0);
}

}  // namespace
}  // namespace kalbosh::testing
