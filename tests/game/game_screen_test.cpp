// The game screen as drawGameScreen leaves it, and the board's pieces.

#include "game/game_screen.h"

#include <gtest/gtest.h>

#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

// One screen position, compared as character code and colour attribute together. The defaults are
// a blank in colours 8 on 1, so wherever ExpectedScreen puts nothing, the test still demands
// exactly this blank.
struct Cell {
  std::uint8_t character = 32;
  std::uint8_t attribute = attributeOf(8, 1);
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The finished screen before the first guess, element by element.
struct ExpectedScreen {
  // Indexed by the console's own coordinates, rows 1 to 25 and columns 1 to 80; row 0 and column 0
  // only spare the code a minus one.
  Cell cells[26][81];

  void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    cells[row][column] = {character, attribute};
  }
  void text(int row, int column, std::string_view s, std::uint8_t attribute) {
    // The column moves on by one per character and does not wrap, so a text must end by column 80:
    // KALBOSH from column 72 ends at 78.
    for (char c : s) put(row, column++, static_cast<std::uint8_t>(c), attribute);
  }

  ExpectedScreen() {
    const auto frame = attributeOf(7, 1), hint = attributeOf(8, 1), board = attributeOf(8, 0);
    put(1, 1, 218, frame);
    put(1, 80, 191, frame);
    put(25, 1, 192, frame);
    put(25, 80, 217, frame);
    for (int c = 2; c <= 79; ++c) {
      put(1, c, 196, frame);
      put(25, c, 196, frame);
    }
    for (int r = 2; r <= 24; ++r) {
      put(r, 1, 179, frame);
      put(r, 80, 179, frame);
    }
    text(2, 3, "KALBOSH", frame);
    text(24, 72, "KALBOSH", frame);
    text(24, 3, "PRESS ESC TO EXIT", hint);

    put(4, 3, 218, hint);
    put(4, 11, 191, hint);
    put(14, 3, 192, hint);
    put(14, 11, 217, hint);
    for (int c = 4; c <= 10; ++c) {
      put(4, c, 196, hint);
      put(14, c, 196, hint);
    }
    for (int r = 5; r <= 13; ++r) {
      put(r, 3, 179, hint);
      put(r, 11, 179, hint);
    }
    // Three letters to a row, with a blank between them: k = 26 gives row 5 + 25 / 3 = 13 and
    // column 5 + 2 * 1 = 7, so Z stands below W.
    for (int k = 1; k <= 26; ++k)
      put(5 + (k - 1) / 3, 5 + 2 * ((k - 1) % 3), static_cast<std::uint8_t>('A' + k - 1), hint);

    // Eighteen rows hold six lines of boxes, three rows each: row 10 gives piece 1, the middle
    // with its blank inside. The boxes are five wide and touch, so the last one covers columns 48
    // to 52.
    for (int r = 3; r <= 20; ++r) {
      const int piece = (r - 3) % 3;  // 0 top, 1 middle, 2 bottom of a box
      for (int box = 0; box < 5; ++box) {
        const int c = 28 + 5 * box;
        const std::uint8_t left[] = {218, 179, 192}, fill[] = {196, 32, 196}, right[] = {191, 179, 217};
        put(r, c, left[piece], board);
        for (int i = 1; i <= 3; ++i) put(r, c + i, fill[piece], board);
        put(r, c + 4, right[piece], board);
      }
    }
  }
};

struct GameScreenTest : ::testing::Test {
  FakeMachine machine;
  TextConsole& console = machine.console;
  GameScreenTest() { console.setTextMode(); }
  Cell at(int row, int column) const {
    return {cellChar(console.page(), row, column), cellAttr(console.page(), row, column)};
  }
};

TEST_F(GameScreenTest, FinishedScreenMatchesCellByCell) {
  // Leftovers of another screen must all be covered.
  console.setColours(14, 4);
  // These letters fill more than three rows in colours the expected screen uses nowhere, so one
  // that survives the drawing fails on both character and attribute.
  console.printText(repeatChar(300, 'x'));
  drawGameScreen(console);
  const ExpectedScreen expected;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell got = at(r, c);
      const Cell want = expected.cells[r][c];
      EXPECT_EQ(got.character, want.character) << "row " << r << " column " << c;
      EXPECT_EQ(got.attribute, want.attribute) << "row " << r << " column " << c;
    }
}

TEST_F(GameScreenTest, SecondDrawShowsTheSameScreen) {
  drawGameScreen(console);
  // This has to be a copy: the draws below change the console's page, and a reference would
  // compare the page with itself.
  const Page first = console.page();
  drawGuessBox(console);
  console.setColours(15, 2);
  drawLetterBox(console, 3, 28, "Q");
  drawGameScreen(console);
  for (std::size_t i = 0; i < kPageBytes; ++i) ASSERT_EQ(console.page().memory[i], first.memory[i]) << i;
}

TEST(BoardGeometry, BoxColumnsAndPanelCells) {
  const int columns[] = {28, 33, 38, 43, 48};
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(boxColumn(p), columns[p - 1]);
  struct Case {
    int k, row, column;
  };
  // The cell lies one column left of the letter itself: A is drawn at row 5, column 5, and its
  // panel cell is column 4.
  for (Case c : {Case{1, 5, 4}, Case{2, 5, 6}, Case{3, 5, 8}, Case{4, 6, 4}, Case{24, 12, 8}, Case{25, 13, 4},
                 Case{26, 13, 6}}) {
    EXPECT_EQ(panelCell(c.k).row, c.row) << c.k;
    EXPECT_EQ(panelCell(c.k).column, c.column) << c.k;
  }
}

TEST_F(GameScreenTest, GuessBoxWithPlaceholderLeavesBrightWhiteOnBlack) {
  drawGameScreen(console);
  drawGuessBox(console);
  const auto box = attributeOf(9, 0), dots = attributeOf(15, 0);
  const std::uint8_t top[] = {218, 196, 196, 196, 196, 196, 191};
  const std::uint8_t bottom[] = {192, 196, 196, 196, 196, 196, 217};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(at(22, 37 + i), (Cell{top[i], box}));
    EXPECT_EQ(at(24, 37 + i), (Cell{bottom[i], box}));
  }
  EXPECT_EQ(at(23, 37), (Cell{179, box}));
  EXPECT_EQ(at(23, 43), (Cell{179, box}));
  for (int c = 38; c <= 42; ++c) EXPECT_EQ(at(23, c), (Cell{'.', dots}));
  // The neighbours keep the hint and the title.
  EXPECT_EQ(at(24, 36), (Cell{32, attributeOf(8, 1)}));
  // The last letter of the exit hint, 17 characters from column 3, so it ends at column 19.
  EXPECT_EQ(at(24, 19), (Cell{'T', attributeOf(8, 1)}));
  // Text printed next lands in the field's colours.
  console.moveCursor(23, 38);
  console.printText("A");
  EXPECT_EQ(at(23, 38), (Cell{'A', dots}));
}

TEST_F(GameScreenTest, LetterBoxTakesTheCurrentColoursThroughout) {
  drawGameScreen(console);
  console.setColours(15, 6);
  // The fourth box of the third line, columns 43 to 47. Its neighbours' edges are therefore
  // columns 42 and 48, checked below on the middle row.
  drawLetterBox(console, 9, 43, "E");
  const auto a = attributeOf(15, 6);
  const std::uint8_t rows[3][5] = {
      {218, 196, 196, 196, 191}, {179, 32, 'E', 32, 179}, {192, 196, 196, 196, 217}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(at(9 + r, 43 + c), (Cell{rows[r][c], a})) << r << "," << c;
  // The boxes beside it stay as they were.
  EXPECT_EQ(at(10, 42), (Cell{179, attributeOf(8, 0)}));
  EXPECT_EQ(at(10, 48), (Cell{179, attributeOf(8, 0)}));
}

}  // namespace
}  // namespace kalbosh
