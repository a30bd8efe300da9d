// The title's choice of key, through the headless runner: the key that starts a game is used up
// by the title and never reaches the guess field, and only the full block opens the FAQ.
#include <gtest/gtest.h>

#include <cctype>

#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

struct TitleKey : ::testing::TestWithParam<const char*> {
  EndingPictures pictures;
};

// Four letters and Enter after the start: the field keeps BCDE. and no row is scored. Had the
// starting key gone on to the field, a fifth letter would have made Enter score the guess; the
// extended keys are the pointed cases, since their scan codes are letters (Up 72 'H', Home 71
// 'G', Shift+F1 84 'T').
TEST_P(TitleKey, StartsAGameWithoutReachingTheField) {
  ScriptRun t =
      runScript(std::string("idle\nkey ") + GetParam() + "\nidle\ntype bcde\nkey Enter\nidle\nscreen\n",
                pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 1u);
  const auto& screen = t.screens[0];
  EXPECT_EQ(cells(screen, 2, 3, 7), glyphs("KALBOSH"));
  EXPECT_EQ(cells(screen, 23, 37, 7), U"│BCDE.│");
  EXPECT_EQ(cells(screen, 4, 28, 25), U"│   ││   ││   ││   ││   │") << "no guess was scored";
  EXPECT_FALSE(t.ended);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleKey,
                         ::testing::Values("a", "Enter", "Space", "Backspace", "Tab", "Up", "Home", "F2",
                                           "F12", "Shift+F1", "Alt+X", "Code:200"),
                         [](const auto& instance) {
                           std::string name;
                           for (char c : std::string(instance.param))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// The full block typed with Alt on the keypad cannot be told from F1: both open the FAQ.
TEST(TitleFaqMarker, FullBlockFromTheKeypadOpensTheFaq) {
  EndingPictures pictures;
  ScriptRun t = runScript("idle\nkey Code:219\nwait 50\nscreen\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 1u);
  EXPECT_EQ(cells(t.screens[0], 3, 27, 26), glyphs("Frequently Asked Questions"));
  EXPECT_EQ(cells(t.screens[0], 4, 26, 27), glyphs("<<Press any key to return>>"));
}

}  // namespace
}  // namespace kalbosh::testing
