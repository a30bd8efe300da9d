// A won game through the headless runner: the banner, the prompt, and the way out of it.
#include <gtest/gtest.h>

#include "console/page.h"
#include "game/win_banner.h"
#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

struct WinEnd : ::testing::Test {
  EndingPictures pictures;
  // The first game's secret word, guessed at once.
  std::string toWin() { return toFirstGuess() + "type shirt\nkey Enter\n"; }
};

TEST_F(WinEnd, BannerRisesOverTheLastPictureAndThePromptBlinksAboveIt) {
  // The first idle after the guess is the prompt loop's first look at the keyboard, before it
  // has drawn anything; a moment later the prompt stands on row 18.
  ScriptRun t =
      runScript(toWin() + "idle\nscreen\nattrs\nwait 200\nscreen\nattrs\nkey x\nidle\nscreen\npalette\n",
                pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 3u);
  ASSERT_EQ(t.attrs.size(), 2u);
  const PageBytes win1 = pictures.page("win1.bsv");
  const int colours[6] = {0x0E, 0x0E, 0x0A, 0x0A, 0x0B, 0x0B};
  for (int shot = 0; shot < 2; ++shot) {
    const auto& screen = t.screens[static_cast<std::size_t>(shot)];
    const auto& attrs = t.attrs[static_cast<std::size_t>(shot)];
    for (int n = 1; n <= 6; ++n) {
      const Text& line = winBannerLine(n);
      int row = 18 + n;
      EXPECT_EQ(cells(screen, row, 1, static_cast<int>(line.size())), glyphs(line)) << "banner line " << n;
      for (int c = 1; c <= static_cast<int>(line.size()); ++c)
        EXPECT_EQ(attribute(attrs, row, c), colours[n - 1]) << "row " << row << " column " << c;
      for (int c = static_cast<int>(line.size()) + 1; c <= 80; ++c) {
        EXPECT_EQ(cells(screen, row, c, 1), U" ");
        EXPECT_EQ(attribute(attrs, row, c) & 0x70, 0) << "blank on black, row " << row << " column " << c;
      }
    }
    // Row 25 keeps the last picture's bottom row; rows 1 to 18 show its rows 7 to 24.
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(cells(screen, 25, c, 1), std::u32string(1, cp437Glyph(pageChar(win1, 25, c))))
          << "column " << c;
      EXPECT_EQ(attribute(attrs, 25, c), pageAttr(win1, 25, c)) << "column " << c;
    }
    for (int r = 1; r <= 17; ++r)
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(cells(screen, r, c, 1), std::u32string(1, cp437Glyph(pageChar(win1, r + 6, c))))
            << "row " << r << " column " << c;
        ASSERT_EQ(attribute(attrs, r, c), pageAttr(win1, r + 6, c)) << "row " << r << " column " << c;
      }
  }
  // Before the first pass the picture's row 24 is still on row 18; then the prompt covers 28 to 51.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(cells(t.screens[0], 18, c, 1), std::u32string(1, cp437Glyph(pageChar(win1, 24, c))));
    EXPECT_EQ(attribute(t.attrs[0], 18, c), pageAttr(win1, 24, c));
  }
  EXPECT_EQ(cells(t.screens[1], 18, 28, 24), glyphs("PRESS ANY KEY TO GO BACK"));
  for (int c = 28; c <= 51; ++c) EXPECT_EQ(attribute(t.attrs[1], 18, c), 0x9E) << "column " << c;
  EXPECT_EQ(cells(t.screens[1], 18, 27, 1), std::u32string(1, cp437Glyph(pageChar(win1, 24, 27))));
  EXPECT_EQ(cells(t.screens[1], 18, 52, 1), std::u32string(1, cp437Glyph(pageChar(win1, 24, 52))));
  // The key starts the next game with palette entry 0 black again; the key itself is not a guess.
  ASSERT_EQ(t.palettes.size(), 1u);
  EXPECT_EQ(t.palettes[0][0], 0);
  EXPECT_EQ(cells(t.screens[2], 2, 3, 7), glyphs("KALBOSH"));
  EXPECT_EQ(cells(t.screens[2], 23, 38, 5), glyphs("....."));
  EXPECT_FALSE(t.ended);
}

TEST_F(WinEnd, PromptFlickersEntry0BetweenBlackAndRed) {
  std::string s = toWin() + "idle\n";
  for (int i = 0; i < 40; ++i) s += "wait 7\npalette\n";
  ScriptRun t = runScript(s, pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.palettes.size(), 40u);
  int black = 0, red = 0;
  for (const auto& p : t.palettes) {
    EXPECT_TRUE(p[0] == 0 || p[0] == 4) << p[0];
    black += p[0] == 0;
    red += p[0] == 4;
    for (std::size_t k = 1; k < 16; ++k) EXPECT_EQ(p[k], kDefaultPalette[k]);
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(red, 0);
  EXPECT_TRUE(t.running);
}

TEST_F(WinEnd, KeyDuringTheFlashIsTakenByThePromptsFirstPoll) {
  // The guess's five boxes sound for about 1.7 s; at 2 s the flash is running. The letter typed
  // then waits through the frames and the banner and ends the prompt loop at once: the next game
  // begins with an empty guess field.
  ScriptRun t =
      runScript(toWin() + "tones\nwait 2000\ntype a\nidle\nscreen\npalette\ntones\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 1u);
  EXPECT_EQ(cells(t.screens[0], 2, 3, 7), glyphs("KALBOSH"));
  EXPECT_EQ(cells(t.screens[0], 23, 38, 5), glyphs("....."));
  ASSERT_EQ(t.palettes.size(), 1u);
  EXPECT_EQ(t.palettes[0][0], 0);
  // Five green boxes with their rests, the flash's 75 tones and the frames' 21 all sounded.
  std::vector<int> divisors;
  for (const auto& e : t.lastTones())
    if (!e.stop) divisors.push_back(e.divisor);
  ASSERT_EQ(divisors.size(), 10u + 75u + 21u);
  for (std::size_t k = 0; k < 10; k += 2) EXPECT_EQ(divisors[k], divisorOf(800));
  EXPECT_EQ(divisors[10], divisorOf(100));
  EXPECT_EQ(divisors[11], divisorOf(58));
  EXPECT_EQ(divisors[10 + 74], divisorOf(1600));
  EXPECT_EQ(divisors[10 + 75], divisorOf(591));
  EXPECT_EQ(divisors.back(), divisorOf(29999));
}

TEST_F(WinEnd, MissingWinPictureEndsInTheDefaultErrorReport) {
  pictures.remove("win3.bsv");
  ScriptRun t = runScript(toWin() + "idle\nscreen\nkey x\nidle\nscreen\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 2u);
  std::u32string all;
  for (const auto& row : t.screens[0]) all += row;
  EXPECT_NE(all.find(U"File not found"), std::u32string::npos);
  EXPECT_EQ(all.find(U"Missing file!"), std::u32string::npos);
  EXPECT_TRUE(t.ended);
}

}  // namespace
}  // namespace kalbosh::testing
