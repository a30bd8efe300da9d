// A whole session through the headless runner: the FAQ, a won game, a lost game, and Esc.
#include <gtest/gtest.h>

#include "game/win_banner.h"
#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

TEST(EndingSession, TitleFaqWinLossAndEsc) {
  EndingPictures pictures;
  const std::string script =
      "clock 12:00:00.50\n"
      "idle\n"
      "key F1\n"  // the questions and answers
      "wait 50\n"
      "screen\n"   // 0: the FAQ texts
      "key Esc\n"  // back through the start-up to the title
      "idle\n"
      "attrs\n"      // 0: the title picture
      "key Enter\n"  // game 1, against SHIRT
      "idle\n"
      "type shirt\n"
      "key Enter\n"
      "idle\n"  // the prompt loop's first poll
      "wait 100\n"
      "screen\n"     // 1: banner and prompt
      "key Space\n"  // game 2, against PRIOR
      "idle\n"
      "palette\n"  // 0
      "type sheet\nkey Enter\nidle\n"
      "type qqqqq\nkey Enter\nidle\n"
      "type qqqqq\nkey Enter\nidle\n"
      "type qqqqq\nkey Enter\nidle\n"
      "type qqqqq\nkey Enter\nidle\n"
      "type qqqqq\nkey Enter\n"
      "wait 3000\n"
      "screen\n"  // 2: the loss screen
      "attrs\n"   // 1
      "idle\n"    // game 3 asks for its first guess at once
      "screen\n"  // 3
      "key Esc\n"
      "idle\n"
      "screen\n";  // 4: the farewell
  ScriptRun t = runScript(script, pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 5u);
  ASSERT_EQ(t.attrs.size(), 2u);

  EXPECT_EQ(cells(t.screens[0], 3, 27, 26), glyphs("Frequently Asked Questions"));
  EXPECT_EQ(cells(t.screens[0], 4, 26, 27), glyphs("<<Press any key to return>>"));

  const PageBytes title = pictures.page("KALBOSH.QZ1");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(attribute(t.attrs[0], 12, c), pageAttr(title, 12, c));

  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(cells(t.screens[1], 18 + n, 1, static_cast<int>(winBannerLine(n).size())),
              glyphs(winBannerLine(n)));
  EXPECT_EQ(cells(t.screens[1], 18, 28, 24), glyphs("PRESS ANY KEY TO GO BACK"));

  ASSERT_EQ(t.palettes.size(), 1u);
  EXPECT_EQ(t.palettes[0][0], 0);

  EXPECT_EQ(cells(t.screens[2], 25, 14, 55),
            glyphs("SORRY, YOU DIDN'T GUESS THE WORD. THE WORD WAS \"PRIOR\"."));
  for (int c = 14; c <= 68; ++c) EXPECT_EQ(attribute(t.attrs[1], 25, c), 0x8E);
  std::uint32_t state = kStateAfterSecondChoice;
  for (int r = 1; r <= 3; ++r) {
    state = nextRandomState(state);
    int background = sevenths(state);
    state = nextRandomState(state);
    int foreground = sevenths(state) + 7;
    EXPECT_EQ(cells(t.screens[2], r, 1, 5), glyphs(kSecondSecret));
    EXPECT_EQ(attribute(t.attrs[1], r, 1), background * 16 + foreground) << "copy on row " << r;
  }
  EXPECT_EQ(cells(t.screens[2], 24, 76, 5), glyphs(kSecondSecret));

  EXPECT_EQ(cells(t.screens[3], 2, 3, 7), glyphs("KALBOSH"));
  EXPECT_EQ(cells(t.screens[3], 23, 38, 5), glyphs("....."));

  std::u32string farewell;
  for (const auto& row : t.screens[4]) farewell += row;
  EXPECT_NE(farewell.find(U"Bye-bye!"), std::u32string::npos);
  EXPECT_TRUE(t.ended);
}

}  // namespace
}  // namespace kalbosh::testing
