// The FAQ screen through the headless runner.
#include <gtest/gtest.h>

#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

struct Line {
  int row;
  int column;
  int attribute;
  const char* text;
};

// A sample of the placements: heading, a question, an answer, the continuation lines of the
// longest answer and the blinking prompt.
const Line kSample[] = {
    {3, 27, 0x1F, "Frequently Asked Questions"},
    {5, 4, 0x1E, "Q: What is Kalbosh?"},
    {10, 4, 0x1A, "A: White: The letter is wrong, orange: The letter you see is right but in"},
    {11, 4, 0x1A, "   the wrong position, green: The letter you see is right and in the right"},
    {12, 4, 0x1A, "   position."},
    {23, 4, 0x1A, "A: I don't know. Stop frequently asking them!"},
    {4, 26, 0x9B, "<<Press any key to return>>"},
};

struct FaqEnd : ::testing::Test {
  EndingPictures pictures;
};

TEST_F(FaqEnd, F1ShowsTheTextsAndEscReturnsToTheTitle) {
  ScriptRun t = runScript(
      "idle\nkey F1\nidle\nscreen\nwait 50\nscreen\nattrs\nkey Esc\nidle\nscreen\nattrs\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.screens.size(), 3u);
  const PageBytes faq = pictures.page("kalbosh.QZ2");
  const PageBytes title = pictures.page("KALBOSH.QZ1");
  // The first poll comes before any text: the bare picture.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(cells(t.screens[0], r, c, 1), std::u32string(1, cp437Glyph(pageChar(faq, r, c))))
          << r << "," << c;
  for (const Line& l : kSample) {
    int n = static_cast<int>(std::string_view(l.text).size());
    EXPECT_EQ(cells(t.screens[1], l.row, l.column, n), glyphs(l.text)) << l.text;
    for (int c = l.column; c < l.column + n; ++c)
      EXPECT_EQ(attribute(t.attrs[0], l.row, c), l.attribute) << l.text;
  }
  // Nothing scrolled: row 24 and row 25 are the picture's.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(attribute(t.attrs[0], 24, c), pageAttr(faq, 24, c));
    EXPECT_EQ(attribute(t.attrs[0], 25, c), pageAttr(faq, 25, c));
  }
  // Esc went back through the start-up: the title picture, and the program still runs.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(cells(t.screens[2], r, c, 1), std::u32string(1, cp437Glyph(pageChar(title, r, c))))
          << r << "," << c;
      ASSERT_EQ(attribute(t.attrs[1], r, c), pageAttr(title, r, c)) << r << "," << c;
    }
  EXPECT_FALSE(t.ended);
}

TEST_F(FaqEnd, KeyWaitingBehindF1LeavesTheFaqAtOnce) {
  // Esc typed together with F1 is taken by the FAQ's first poll, not by the title.
  ScriptRun t = runScript("idle\nkey F1 Esc\nidle\nattrs\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  EXPECT_FALSE(t.ended);
  ASSERT_EQ(t.attrs.size(), 1u);
  const PageBytes title = pictures.page("KALBOSH.QZ1");
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(attribute(t.attrs[0], r, c), pageAttr(title, r, c)) << r << "," << c;
}

}  // namespace
}  // namespace kalbosh::testing
