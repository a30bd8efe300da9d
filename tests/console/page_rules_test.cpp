// The rules by which text lands on the page: writing, the pending wrap, fitting, line breaks and
// the scroll that never touches row 25.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_ports.h"
#include "tests/support/page_text.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;
using testing::rowIsBlank;
using testing::rowText;

// Drives a text console inside a fake machine and reads the page back, cell by cell and with the
// raw cursor. fillRows gives neighbouring rows different letters and colours, so that
// expectRowFrom can tell from a row's content where it stood before a scroll. Many tests turn on
// the state after writing column 80, in which the cursor stands in column 81 and the line break is
// still to come. Since fillRows itself ends in that state on row 25, the tests that use it move
// the cursor before they print.
class PageRules : public ::testing::Test {
 protected:
  void SetUp() override { console.setTextMode(); }

  // Row r holds 80 copies of the letter 'A' + r - 1 in an attribute of its own.
  void fillRows() {
    // Moving to the next row before printing leaves the wrap that the 80 characters leave pending;
    // without the move, the print for row 25 would break the line on row 24 and scroll.
    for (int r = 1; r <= 25; ++r) {
      console.setColours(r % 16, r % 8);
      console.moveCursor(r, 1);
      console.printText(std::string(80, static_cast<char>('A' + r - 1)));
    }
  }
  // Has to use the same remainders as fillRows. Rows 17 to 25 repeat the colours of rows 1 to 9,
  // as 17 gives 1 and 1 again, so there the letter tells the rows apart.
  static std::uint8_t rowAttribute(int r) { return attributeOf(r % 16, r % 8); }
  // Row `now` holds what fillRows put on row `was`.
  void expectRowFrom(int now, int was) {
    EXPECT_EQ(rowText(page(), now), std::string(80, static_cast<char>('A' + was - 1))) << "row " << now;
    EXPECT_EQ(cellAttr(page(), now, 1), rowAttribute(was)) << "row " << now;
    EXPECT_EQ(cellAttr(page(), now, 80), rowAttribute(was)) << "row " << now;
  }
  const Page& page() const { return m.console.page(); }
  // Checks the raw position, in which column 81 stands for the pending wrap; cursorRow and
  // cursorColumn report the place after the break instead.
  void expectCursor(int row, int column) {
    EXPECT_EQ(page().row, row);
    EXPECT_EQ(page().column, column);
  }

  FakeMachine m;
  TextConsole& console = m.console;
};

class PendingWrapOnRow : public PageRules, public ::testing::WithParamInterface<int> {};

TEST_P(PendingWrapOnRow, WritingColumn80WaitsInColumn81WithoutScrolling) {
  const int row = GetParam();
  fillRows();
  console.setColours(14, 1);
  console.moveCursor(row, 71);
  const Page before = page();
  console.printText("0123456789");

  expectCursor(row, 81);
  EXPECT_EQ(rowText(page(), row, 71, 80), "0123456789");
  EXPECT_EQ(cellAttr(page(), row, 80), attributeOf(14, 1));
  for (int r = 1; r <= 25; ++r)
    if (r != row) expectRowFrom(r, r);
  EXPECT_EQ(rowText(page(), row, 1, 70), rowText(before, row, 1, 70));

  // The reports tell where the next character goes, and move nothing.
  EXPECT_EQ(console.cursorRow(), row < 24 ? row + 1 : 24);
  // On rows 24 and 25 the break would scroll and put the next character on row 24, so all five
  // starting rows report column 1 of a row from 2 to 24.
  EXPECT_EQ(console.cursorColumn(), 1);
  expectCursor(row, 81);
  for (int r = 1; r <= 25; ++r)
    if (r != row) expectRowFrom(r, r);
}

TEST_P(PendingWrapOnRow, NextCharacterBreaksTheLineFirst) {
  const int row = GetParam();
  fillRows();
  console.setColours(14, 1);
  console.moveCursor(row, 80);
  // The x fits in column 80 and leaves the wrap pending; the separate call with y is what carries
  // out the break.
  console.printText("x");
  console.printText("y");

  // Row 25 never scrolls; on row 24 the x goes up with its row.
  EXPECT_EQ(cellChar(page(), row == 24 ? 23 : row, 80), 'x');
  if (row < 24) {
    expectCursor(row + 1, 2);
    EXPECT_EQ(cellChar(page(), row + 1, 1), 'y');
    for (int r = 1; r <= 25; ++r)
      if (r != row && r != row + 1) expectRowFrom(r, r);
  } else {
    // One scroll: rows 2..24 up, the new row 24 blank in the current colours but for the y.
    expectCursor(24, 2);
    EXPECT_EQ(cellChar(page(), 24, 1), 'y');
    EXPECT_EQ(rowText(page(), 24, 2, 80), std::string(79, ' '));
    EXPECT_EQ(cellAttr(page(), 24, 2), attributeOf(14, 1));
    // Rows 1 to 22 come out alike from both starts; row 23 shows whether the x stood on the
    // scrolled row 24 or on the fixed row 25.
    for (int r = 1; r <= 22; ++r) expectRowFrom(r, r + 1);
    if (row == 25) {
      expectRowFrom(23, 24);
      EXPECT_EQ(rowText(page(), 25, 1, 79), std::string(79, 'Y'));
    } else {
      EXPECT_EQ(rowText(page(), 23, 1, 79), std::string(79, 'X'));
      expectRowFrom(25, 25);
    }
  }
}

// Row 23 is the last from which a break just moves down; 24 scrolls its own text up, and 25
// scrolls the rows above it.
INSTANTIATE_TEST_SUITE_P(Rows, PendingWrapOnRow, ::testing::Values(1, 12, 23, 24, 25));

TEST_F(PageRules, FullRowFromColumn1LeavesTheCursorInThePendingWrap) {
  console.printText(std::string(80, '#'));
  EXPECT_EQ(rowText(page(), 1), std::string(80, '#'));
  EXPECT_TRUE(rowIsBlank(page(), 2, 7));
  expectCursor(1, 81);
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 1);
  expectCursor(1, 81);
}

TEST_F(PageRules, BottomEdgeOfTheFrameFillsRow25WithoutScrolling) {
  fillRows();
  console.setColours(15, 1);
  console.moveCursor(25, 1);
  console.printText("\xDA");
  console.printText(std::string(78, '\xC4'));
  console.printText("\xBF");
  EXPECT_EQ(rowText(page(), 25), "\xDA" + std::string(78, '\xC4') + "\xBF");
  expectCursor(25, 81);
  for (int r = 1; r <= 24; ++r) expectRowFrom(r, r);
}

TEST_F(PageRules, LineBreakOnRow25ScrollsRows1To24Only) {
  fillRows();
  console.setColours(2, 5);
  console.moveCursor(25, 1);
  console.printLine("");
  for (int r = 1; r <= 23; ++r) expectRowFrom(r, r + 1);
  // The new row takes the colours set last, 2 on 5, not those of the row that moved up.
  EXPECT_TRUE(rowIsBlank(page(), 24, attributeOf(2, 5)));
  expectRowFrom(25, 25);
  expectCursor(24, 1);
}

TEST_F(PageRules, LineBreakOnRows1To23MovesDownWithoutScrolling) {
  fillRows();
  console.moveCursor(23, 40);
  console.printLine("");
  expectCursor(24, 1);
  for (int r = 1; r <= 25; ++r) expectRowFrom(r, r);
}

TEST_F(PageRules, PrintLineOfAFullRowOnRow24ScrollsOnce) {
  fillRows();
  console.setColours(7, 0);
  console.moveCursor(24, 1);
  // The 80 characters leave the wrap pending and the line's own break uses it up. Two breaks would
  // have put the row of '=' on row 22.
  console.printLine(std::string(80, '='));
  EXPECT_EQ(rowText(page(), 23), std::string(80, '='));
  for (int r = 1; r <= 22; ++r) expectRowFrom(r, r + 1);
  EXPECT_TRUE(rowIsBlank(page(), 24, 7));
  expectRowFrom(25, 25);
  expectCursor(24, 1);
}

TEST_F(PageRules, PrintLineEndingInColumn80MovesDownOneRowNotTwo) {
  console.moveCursor(10, 71);
  console.printLine("0123456789");
  expectCursor(11, 1);
  EXPECT_EQ(rowText(page(), 10, 71, 80), "0123456789");
  EXPECT_TRUE(rowIsBlank(page(), 11, 7));
}

// One text printed from row 10: where it begins, and the cursor after it. Case {2, 100} does not
// fit in the 79 cells left, so it starts in column 1 of row 11, fills 80 cells, puts the other 20
// on row 12 and leaves the cursor in column 21.
struct FitCase {
  int column;
  int length;
  int expectRow, expectFirstColumn;  // where the text starts
  int cursorRow, cursorColumn;       // afterwards
};

class FitRule : public PageRules, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitRule, ATextThatDoesNotFitMovesWholeToTheNextRow) {
  const FitCase c = GetParam();
  console.moveCursor(10, c.column);
  std::string text;
  for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  console.printText(text);
  // Cells used on the first row: for {75, 6}, min(6, 80 - 75 + 1) = 6; for {1, 100}, min(100, 80)
  // = 80, with 20 left for the next row.
  const int firstRowCells = std::min(c.length, 80 - c.expectFirstColumn + 1);
  const auto firstRowLength = static_cast<std::size_t>(firstRowCells);
  EXPECT_EQ(rowText(page(), c.expectRow, c.expectFirstColumn, c.expectFirstColumn + firstRowCells - 1),
            text.substr(0, firstRowLength));
  if (c.length > firstRowCells) {
    EXPECT_EQ(rowText(page(), c.expectRow + 1, 1, c.length - firstRowCells), text.substr(firstRowLength));
  }
  if (c.expectRow != 10) {
    EXPECT_TRUE(rowIsBlank(page(), 10, 7));
  }
  expectCursor(c.cursorRow, c.cursorColumn);
}

// The limit is column 80: 75 + 6 - 1 = 80 stays, 75 + 7 - 1 = 81 moves. From column 1 a text
// longer than a row stays, as a move would gain it no room.
INSTANTIATE_TEST_SUITE_P(Cases, FitRule,
                         ::testing::Values(FitCase{75, 10, 11, 1, 11, 11},  // too long: next row
                                           FitCase{75, 6, 10, 75, 10, 81},  // ends in 80: stays
                                           FitCase{75, 7, 11, 1, 11, 8},    // one too many
                                           FitCase{1, 80, 10, 1, 10, 81},   // a full row
                                           FitCase{1, 100, 10, 1, 11, 21},  // longer than a row from 1
                                           FitCase{2, 100, 11, 1, 12, 21},  // moved, then wrapped
                                           FitCase{80, 1, 10, 80, 10, 81}));

TEST_F(PageRules, InThePendingWrapAnyTextGoesToTheNextRow) {
  console.moveCursor(10, 80);
  console.printText("x");
  console.printText("abc");
  EXPECT_EQ(rowText(page(), 11, 1, 3), "abc");
  expectCursor(11, 4);
}

TEST_F(PageRules, BannerRowRisesByTwoScrolls) {
  fillRows();
  console.setColours(12, 0);
  console.moveCursor(24, 1);
  console.printText(std::string(80, '*'));  // pending wrap on row 24
  expectCursor(24, 81);
  // The first scroll comes from the pending wrap, before the pluses are written, the second from
  // the break after them; the asterisks go from row 24 to 23 to 22.
  console.printLine(std::string(77, '+'));
  EXPECT_EQ(rowText(page(), 22), std::string(80, '*'));
  EXPECT_EQ(rowText(page(), 23), std::string(77, '+') + "   ");
  EXPECT_EQ(cellAttr(page(), 23, 1), attributeOf(12, 0));
  EXPECT_TRUE(rowIsBlank(page(), 24, attributeOf(12, 0)));
  for (int r = 1; r <= 21; ++r) expectRowFrom(r, r + 2);
  expectRowFrom(25, 25);
  expectCursor(24, 1);
}

TEST_F(PageRules, EmptyTextInThePendingWrap) {
  fillRows();
  console.moveCursor(10, 80);
  console.printText("!");
  const Page before = page();
  // An empty text leaves the wrap pending; the empty line after it spends the wrap on a single
  // step to row 11.
  console.printText("");
  EXPECT_EQ(page().memory, before.memory);
  expectCursor(10, 81);
  console.printLine("");
  expectCursor(11, 1);
  EXPECT_EQ(page().memory, before.memory);
}

TEST_F(PageRules, EmptyPrintLineInThePendingWrapOnRow24ScrollsOnce) {
  fillRows();
  console.moveCursor(24, 80);
  console.printText("!");
  console.printLine("");
  expectCursor(24, 1);
  for (int r = 1; r <= 22; ++r) expectRowFrom(r, r + 1);
  EXPECT_EQ(cellChar(page(), 23, 80), '!');
  expectRowFrom(25, 25);
}

TEST_F(PageRules, MoveCursorLeavesThePendingWrap) {
  console.printText(std::string(80, '-'));
  console.moveCursor(5, 5);
  expectCursor(5, 5);
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 5);
}

TEST_F(PageRules, ScrollCarriesCharactersAndAttributesAndKeepsColoursAndPalette) {
  fillRows();
  console.setColours(3, 6);
  console.moveCursor(24, 1);
  console.printLine("");
  for (int r = 1; r <= 23; ++r) expectRowFrom(r, r + 1);
  EXPECT_EQ(page().foreground, 3);
  EXPECT_EQ(page().background, 6);
  EXPECT_EQ(page().palette, kDefaultPalette);
}

TEST_F(PageRules, ClearScreenBlanksAll25RowsInTheCurrentColours) {
  fillRows();
  console.setColours(7, 1);
  console.moveCursor(13, 40);
  // Unlike a scroll, the clear reaches row 25 too. 0x17 is background 1 in the high half and
  // foreground 7 in the low half.
  console.clearScreen();
  for (int r = 1; r <= 25; ++r) EXPECT_TRUE(rowIsBlank(page(), r, 0x17)) << "row " << r;
  expectCursor(1, 1);
}

TEST_F(PageRules, ClearScreenLeavesThePendingWrap) {
  console.moveCursor(25, 80);
  console.printText("z");
  console.clearScreen();
  expectCursor(1, 1);
  console.printText("a");
  EXPECT_EQ(cellChar(page(), 1, 1), 'a');
}

TEST_F(PageRules, SecondSetTextModeChangesNothing) {
  fillRows();
  console.setColours(14, 1);
  console.setPaletteEntry(0, 4);
  console.moveCursor(7, 9);
  const Page before = page();
  console.setTextMode();
  console.setPageSize();
  EXPECT_EQ(page().memory, before.memory);
  EXPECT_EQ(page().palette, before.palette);
  expectCursor(7, 9);
  EXPECT_EQ(page().attribute, attributeOf(14, 1));
}

// ---- codes below 32 ----

class GlyphCode : public PageRules, public ::testing::WithParamInterface<int> {};

TEST_P(GlyphCode, IsWrittenLikeAnyCharacter) {
  const int code = GetParam();
  console.moveCursor(5, 10);
  // The length is given because code 0 would end a C string and leave an empty text.
  console.printText(std::string(1, static_cast<char>(code)));
  EXPECT_EQ(cellChar(page(), 5, 10), code);
  EXPECT_EQ(cellAttr(page(), 5, 10), 7);
  expectCursor(5, 11);
}

// The codes below 32 left out here, 7, 9 to 13 and 28 to 31, do something other than write a glyph
// and have tests of their own.
INSTANTIATE_TEST_SUITE_P(Codes, GlyphCode,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                           25, 26, 27, 127, 255));

struct ControlCase {
  int code;
  int row, column;  // where the cursor stands before
  int cursorRow, cursorColumn;
};

class ControlCode : public PageRules, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCode, MovesTheCursorAndWritesNoGlyph) {
  const ControlCase c = GetParam();
  fillRows();
  console.moveCursor(c.row, c.column);
  const Page before = page();
  console.printText(std::string(1, static_cast<char>(c.code)));
  expectCursor(c.cursorRow, c.cursorColumn);
  EXPECT_EQ(page().memory, before.memory);
}

// Codes 10 and 13 each do a whole line break, to column 1 of the next row. The arrow codes stop at
// the page's edges: left from column 1 does not wrap to row 4, and down from row 25 does not
// scroll.
INSTANTIATE_TEST_SUITE_P(Codes, ControlCode,
                         ::testing::Values(ControlCase{7, 5, 10, 5, 10},       // beep
                                           ControlCase{10, 5, 10, 6, 1},       // line feed
                                           ControlCase{13, 5, 10, 6, 1},       // carriage return
                                           ControlCase{11, 5, 10, 1, 1},       // home
                                           ControlCase{28, 5, 10, 5, 11},      // right
                                           ControlCase{29, 5, 10, 5, 9},       // left
                                           ControlCase{30, 5, 10, 4, 10},      // up
                                           ControlCase{31, 5, 10, 6, 10},      // down
                                           ControlCase{29, 5, 1, 5, 1},        // left edge
                                           ControlCase{30, 1, 10, 1, 10},      // top edge
                                           ControlCase{31, 25, 10, 25, 10}));  // bottom edge

TEST_F(PageRules, TabAdvancesWithBlanksToTheNextStop) {
  fillRows();
  console.setColours(14, 1);
  console.moveCursor(5, 10);
  console.printText("\t");
  // Stops lie eight columns apart, at 1, 9, 17: from column 10 the tab writes 17 - 10 = 7 blanks,
  // and column 17 keeps its letter.
  expectCursor(5, 17);
  EXPECT_EQ(rowText(page(), 5, 10, 16), std::string(7, ' '));
  EXPECT_EQ(cellAttr(page(), 5, 16), attributeOf(14, 1));
  EXPECT_EQ(cellChar(page(), 5, 17), 'E');
  console.moveCursor(6, 1);
  console.printText("\t");
  expectCursor(6, 9);
}

TEST_F(PageRules, LineFeedOnRow25ScrollsLikeALineBreak) {
  fillRows();
  console.moveCursor(25, 3);
  console.printText("\n");
  expectCursor(24, 1);
  for (int r = 1; r <= 23; ++r) expectRowFrom(r, r + 1);
  expectRowFrom(25, 25);
}

TEST_F(PageRules, FormFeedClearsTheScreen) {
  fillRows();
  console.setColours(7, 1);
  console.moveCursor(9, 9);
  console.printText("\f");
  for (int r = 1; r <= 25; ++r) EXPECT_TRUE(rowIsBlank(page(), r, 0x17)) << "row " << r;
  expectCursor(1, 1);
}

}  // namespace
}  // namespace kalbosh
