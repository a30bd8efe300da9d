#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/page.h"
#include "hosts/terminal/screen_renderer.h"
#include "tests/support/page_frame.h"
#include "tests/support/virtual_terminal.h"

namespace kalbosh {
namespace {

using testing::PageFrame;

// Bigger than any placement of the page the tests use: the page, not the terminal's edge, shows.
testing::VirtualTerminal paletteTerminal() {
  return testing::VirtualTerminal(40, 120, testing::TerminalColours::palette);
}

constexpr PagePlacement kTopLeft{0, 0};

// Brings the front buffer up to date with a frame, as the first present does.
FrontBuffer shownAfter(const PageFrame& frame, ColourStrategy strategy) {
  FrontBuffer front;
  renderFrame(front, frame.view, strategy, kTopLeft);
  return front;
}

TEST(TerminalRenderer, FirstFrameSetsPaletteAndPaintsEveryCellOnce) {
  PageFrame frame;
  FrontBuffer front;
  std::string bytes = renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft);
  // 16 palette entries "ESC]4;N;rgb:rr/gg/bbESC\": 19 bytes plus the digits of N (10 of one, 6 of two);
  // one cursor move ESC[1;1H; one background ESC[40m (blanks need no foreground); 2000 blanks;
  // a line break before each of rows 2 to 25; synchronized output around it all.
  std::size_t palette = 16 * 19 + 10 * 1 + 6 * 2;
  EXPECT_EQ(bytes.size(), palette + 6 + 5 + 2000 + std::size_t{24} * 2 + 8 + 8);
  EXPECT_EQ(bytes.substr(0, 8), "\x1b[?2026h");
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "\x1b[?2026l");
  EXPECT_NE(bytes.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos)
      << "brown (terminal 3) is display colour 20";
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << "frames never clear the screen";
}

TEST(TerminalRenderer, UnchangedFrameCostsNothing) {
  for (auto strategy :
       {ColourStrategy::indexedPalette, ColourStrategy::linuxPalette, ColourStrategy::trueColour}) {
    PageFrame frame(0x1F);
    frame.put(3, 3, 'K', 0x9E);
    FrontBuffer front = shownAfter(frame, strategy);
    EXPECT_EQ(renderFrame(front, frame.view, strategy, kTopLeft), "");
  }
}

struct CellChange {
  const char* name;
  ColourStrategy strategy;
  int row, column;
  std::uint8_t code, attribute;
  const char* expected;
};

class OneCellChange : public ::testing::TestWithParam<CellChange> {};

TEST_P(OneCellChange, SendsMoveColoursAndGlyph) {
  const CellChange& c = GetParam();
  PageFrame frame;
  FrontBuffer front = shownAfter(frame, c.strategy);
  frame.put(c.row, c.column, c.code, c.attribute);
  EXPECT_EQ(renderFrame(front, frame.view, c.strategy, kTopLeft), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneCellChange,
                         ::testing::Values(
                             // Yellow (14) on blue (1): the terminal numbers blue 4 and bright yellow 11.
                             CellChange{"indexed", ColourStrategy::indexedPalette, 10, 5, 'A', 0x1E,
                                        "\x1b[10;5H\x1b[93;44mA"},
                             // Same background as before: only the foreground changes.
                             CellChange{"indexedForegroundOnly", ColourStrategy::indexedPalette, 1, 1, 'z',
                                        0x04, "\x1b[1;1H\x1b[31mz"},
                             CellChange{"linuxBright", ColourStrategy::linuxPalette, 25, 80, 'Q', 0x2F,
                                        "\x1b[25;80H\x1b[1;37;42mQ"},
                             CellChange{"trueColour", ColourStrategy::trueColour, 2, 7, 219, 0x06,
                                        "\x1b[2;7H\x1b[38;2;170;85;0m\xe2\x96\x88"},
                             // A blank in a new background needs no foreground.
                             CellChange{"blankNeedsNoForeground", ColourStrategy::trueColour, 5, 1, 32, 0x40,
                                        "\x1b[5;1H\x1b[48;2;170;0;0m "}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(TerminalRenderer, MovesOnlyWhereTheNextCellIsNotAdjacent) {
  PageFrame frame;
  FrontBuffer front = shownAfter(frame, ColourStrategy::indexedPalette);
  frame.put(4, 10, 'a', 0x07);
  frame.put(4, 11, 'b', 0x07);
  frame.put(4, 20, 'c', 0x07);
  frame.put(5, 1, 'd', 0x07);
  // a and b adjacent; c is 8 cells on in the same row (cursor forward); d on the next row.
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft),
            "\x1b[4;10H\x1b[37mab\x1b[8Cc\r\nd");
}

TEST(TerminalRenderer, TypedLetterCostsAMoveAndAGlyph) {
  PageFrame frame(0x17);
  for (int c = 38; c <= 42; ++c) frame.put(23, c, '.', 0x0F);
  frame.put(24, 3, 'P', 0x18);  // drawn last, in other colours
  frame.view.cursorRow = 23;
  frame.view.cursorColumn = 38;
  FrontBuffer front;
  std::string first = renderFrame(front, frame.view, ColourStrategy::trueColour, kTopLeft);
  // The first frame ends by setting the colours of the cell at the cursor.
  EXPECT_EQ(first.substr(first.size() - 8 - 30), "\x1b[38;2;255;255;255;48;2;0;0;0m\x1b[?2026l");
  frame.put(23, 38, 'Q', 0x0F);
  frame.view.cursorColumn = 39;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::trueColour, kTopLeft), "\x1b[23;38HQ");
}

TEST(TerminalRenderer, PaletteChangeIsOneSequenceWithIndexedColours) {
  PageFrame frame;
  frame.put(12, 40, 'X', 0x0F);
  FrontBuffer front = shownAfter(frame, ColourStrategy::indexedPalette);
  frame.view.palette[0] = 4;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft),
            "\x1b]4;0;rgb:aa/00/00\x1b\\");
  frame.view.palette[0] = 0;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft),
            "\x1b]4;0;rgb:00/00/00\x1b\\");
}

TEST(TerminalRenderer, LinuxConsoleSetsPaletteWithItsOwnSequence) {
  EXPECT_EQ(paletteSequence(ColourStrategy::linuxPalette, 0, 4), "\x1b]P0aa0000");
  EXPECT_EQ(paletteSequence(ColourStrategy::linuxPalette, 9, 57),
            "\x1b]Pc5555ff");  // light blue is terminal 12
  EXPECT_EQ(paletteSequence(ColourStrategy::trueColour, 0, 4), "");
}

TEST(TerminalRenderer, PaletteChangeResendsTheCellsOfThatEntryInTrueColour) {
  PageFrame frame(0x1F);  // white on blue everywhere
  // Ten cells on row 3 use colour 0 as background, five on row 7 as foreground.
  for (int c = 1; c <= 10; ++c) frame.put(3, c, 'o', 0x0F);
  for (int c = 30; c <= 34; ++c) frame.put(7, c, 'x', 0x10);
  FrontBuffer front = shownAfter(frame, ColourStrategy::trueColour);
  frame.view.palette[0] = 4;
  std::string bytes = renderFrame(front, frame.view, ColourStrategy::trueColour, kTopLeft);
  EXPECT_EQ(
      bytes,
      "\x1b[3;1H\x1b[38;2;255;255;255;48;2;170;0;0moooooooooo\x1b[7;30H\x1b[38;2;170;0;0;48;2;0;0;170mxxxxx");
}

TEST(TerminalRenderer, EveryCodeShowsItsGlyphAndNoPageByteReachesTheTerminalRaw) {
  for (auto strategy :
       {ColourStrategy::indexedPalette, ColourStrategy::linuxPalette, ColourStrategy::trueColour}) {
    PageFrame frame;
    for (int i = 0; i < kRows * kColumns; ++i) {
      frame.page[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i % 256);
      frame.page[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i * 7 % 256);
    }
    FrontBuffer front;
    testing::VirtualTerminal terminal = paletteTerminal();
    terminal.feed(renderFrame(front, frame.view, strategy, placePage(30, 100)));
    ASSERT_TRUE(terminal.unknown().empty()) << ::testing::PrintToString(terminal.unknown().front());
    for (int i = 0; i < kRows * kColumns; ++i) {
      auto code = static_cast<std::uint8_t>(i % 256);
      bool hidden = false;  // the blink phase is visible
      char32_t expected = (code == 0 || code == 255 || hidden) ? U' ' : kCp437Glyphs[code];
      ASSERT_EQ(terminal.cell(2 + i / kColumns, 10 + i % kColumns).glyph, expected) << "code " << int(code);
    }
  }
  // Spot checks from the glyph table: the smiley, the arrow of Esc, the house, the note of CR.
  EXPECT_EQ(cp437Glyph(1), U'\u263A');
  EXPECT_EQ(cp437Glyph(27), U'\u2190');
  EXPECT_EQ(cp437Glyph(127), U'\u2302');
  EXPECT_EQ(cp437Glyph(13), U'\u266A');
}

TEST(TerminalRenderer, PictureFullOfEscapeCodesCannotInject) {
  PageFrame frame;
  const std::string hostile =
      "\x1b]0;owned\x07\x1b[2J\x9b"
      "31m\r\n\x08\x7f\x1bP+q\x1b\\";
  for (std::size_t i = 0; i < kPageCells; ++i)
    frame.page[i * 2] = static_cast<std::uint8_t>(hostile[i % hostile.size()]);
  FrontBuffer front;
  testing::VirtualTerminal terminal = paletteTerminal();
  terminal.feed(renderFrame(front, frame.view, ColourStrategy::trueColour, kTopLeft));
  EXPECT_TRUE(terminal.unknown().empty()) << terminal.unknown().front();
  EXPECT_EQ(terminal.cell(0, 0).glyph, U'\u2190');  // ESC shows as its arrow
  EXPECT_EQ(terminal.cell(0, 1).glyph, U']');
}

TEST(TerminalRenderer, BlinkHidesTheCharacterButKeepsItsBackground) {
  PageFrame frame;
  frame.put(8, 8, 'B', 0x80 | 0x20 | 0x0E);  // blinking yellow on green
  FrontBuffer front = shownAfter(frame, ColourStrategy::indexedPalette);
  frame.view.blinkVisible = false;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft), "\x1b[8;8H\x1b[42m ");
  frame.view.blinkVisible = true;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft), "\x1b[8;8HB");
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, kTopLeft).find("\x1b[5"),
            std::string::npos);
}

TEST(TerminalRenderer, PageIsCentredInABiggerTerminal) {
  EXPECT_EQ(placePage(25, 80).top, 0);
  EXPECT_EQ(placePage(25, 80).left, 0);
  EXPECT_EQ(placePage(30, 100).top, 2);
  EXPECT_EQ(placePage(30, 100).left, 10);
  EXPECT_TRUE(pageFits(25, 80));
  EXPECT_FALSE(pageFits(24, 200));
  EXPECT_FALSE(pageFits(60, 79));

  PageFrame frame;
  FrontBuffer front = shownAfter(frame, ColourStrategy::indexedPalette);
  frame.put(1, 1, 'C', 0x07);
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::indexedPalette, placePage(30, 100)),
            "\x1b[3;11H\x1b[37mC");
}

TEST(TerminalRenderer, SizeNoticeFitsTheSmallTerminal) {
  std::string notice = renderSizeNotice(10, 30);
  EXPECT_EQ(notice.find("\x1b[0m\x1b[H\x1b[2J"), 0u);
  EXPECT_NE(notice.find("30 by 10"), std::string::npos);
  // Each line is placed with a cursor move and is no wider than the terminal.
  std::size_t pos = 0;
  int lines = 0;
  while ((pos = notice.find(";1H", pos)) != std::string::npos) {
    pos += 3;
    std::size_t end = notice.find('\x1b', pos);
    std::string line = notice.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    EXPECT_LE(line.size(), 30u) << line;
    ++lines;
  }
  EXPECT_GE(lines, 3);
  EXPECT_LE(lines, 10);
}

TEST(TerminalRenderer, FinalPageKeepsRowsAboveTheCursorInDefaultColours) {
  PageFrame frame(0x0F);  // bright white on black: the farewell
  const char* text = " Bye-bye!";
  for (int i = 0; text[i]; ++i) frame.put(1, i + 1, static_cast<std::uint8_t>(text[i]), 0x0F);
  frame.view.cursorRow = 3;
  frame.view.cursorColumn = 1;
  frame.view.palette[0] = 4;  // handed back with the default palette all the same
  std::string bytes = renderFinalPage(frame.view, ColourStrategy::indexedPalette);
  std::string row1 =
      "\x1b[0m\x1b[48;2;0;0;0m \x1b[38;2;255;255;255mBye-bye!" + std::string(71, ' ') + "\x1b[0m\r\n";
  std::string row2 = "\x1b[0m\x1b[48;2;0;0;0m" + std::string(80, ' ') + "\x1b[0m\r\n";
  EXPECT_EQ(bytes, row1 + row2);
}

TEST(TerminalRenderer, FinalPageReachesDownToTheLastRowShowingAnything) {
  PageFrame frame;
  frame.put(20, 5, 'x', 0x07);
  frame.view.cursorRow = 1;
  std::string bytes = renderFinalPage(frame.view, ColourStrategy::trueColour);
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 20u);
}

// The surround of the page in a bigger window is cleared to a black that the game's palette
// changes (entry 0 flickers on the win prompt) cannot reach: xterm's 256-colour index 16, the
// first of the colour cube (0, 0, 0), or a 24-bit black. Only the Linux console has nothing
// beyond its 16 entries.
TEST(TerminalRenderer, ClearPaintsTheSurroundInABlackOutsideThePalette) {
  struct Case {
    ColourStrategy strategy;
    const char* background;
  };
  for (Case c : {Case{ColourStrategy::indexedPalette, "48;5;16"},
                 Case{ColourStrategy::trueColour, "48;2;0;0;0"}, Case{ColourStrategy::linuxPalette, "40"}}) {
    FrontBuffer front = shownAfter(PageFrame(), c.strategy);
    std::string bytes = renderClear(front, c.strategy);
    EXPECT_EQ(bytes, "\x1b[0;" + std::string(c.background) + "m\x1b[2J");
    // The page is drawn anew over it, in its own colours.
    PageFrame frame;
    testing::VirtualTerminal terminal = paletteTerminal();
    std::string page = renderFrame(front, frame.view, c.strategy, placePage(30, 100));
    terminal.feed(page);
    EXPECT_EQ(terminal.glyphsWritten(), kRows * kColumns);
    EXPECT_NE(page.find(c.strategy == ColourStrategy::trueColour ? "48;2;0;0;0m" : "40m"), std::string::npos);
  }
}

TEST(TerminalRenderer, FrameChangingMostCellsIsRedrawnWhole) {
  for (auto strategy :
       {ColourStrategy::indexedPalette, ColourStrategy::linuxPalette, ColourStrategy::trueColour}) {
    PageFrame frame(0x1F);
    FrontBuffer front = shownAfter(frame, strategy);
    // A picture load: 1001 cells change, 999 stay as they were.
    for (int i = 0; i < kWholeRedrawCells + 1; ++i) frame.put(1 + i / kColumns, 1 + i % kColumns, 176, 0x4E);
    testing::VirtualTerminal terminal = paletteTerminal();
    terminal.feed(renderFrame(front, frame.view, strategy, kTopLeft));
    EXPECT_EQ(terminal.clears(), 1);
    EXPECT_EQ(terminal.glyphsWritten(), kRows * kColumns) << "every cell, changed or not";
    EXPECT_EQ(renderFrame(front, frame.view, strategy, kTopLeft), "");

    // Half of the page is still a diff of the changed cells.
    for (int i = 0; i < kWholeRedrawCells; ++i) frame.put(1 + i / kColumns, 1 + i % kColumns, 'w', 0x07);
    testing::VirtualTerminal diff = paletteTerminal();
    diff.feed(renderFrame(front, frame.view, strategy, kTopLeft));
    EXPECT_EQ(diff.clears(), 0);
    EXPECT_EQ(diff.glyphsWritten(), kWholeRedrawCells);
  }
}

TEST(TerminalRenderer, PaletteFlickerOverMostOfThePageStaysADiff) {
  // Black everywhere but one row: in 24-bit colour the flicker re-sends the black cells, but
  // no clear and no unchanged cell comes with them.
  PageFrame frame(0x0F);
  for (int c = 1; c <= kColumns; ++c) frame.put(12, c, 'W', 0x1F);
  FrontBuffer front = shownAfter(frame, ColourStrategy::trueColour);
  frame.view.palette[0] = 4;
  testing::VirtualTerminal terminal = paletteTerminal();
  terminal.feed(renderFrame(front, frame.view, ColourStrategy::trueColour, kTopLeft));
  EXPECT_EQ(terminal.clears(), 0);
  EXPECT_EQ(terminal.glyphsWritten(), kRows * kColumns - kColumns);
}

}  // namespace
}  // namespace kalbosh
