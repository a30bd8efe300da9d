/*
 * Checks the drawing of a text page into RGBA pixels, from single colours up to whole pages and
 * partial redraws. A Screen holds a page, the view that points at it and a pixel buffer: tests put
 * cells or change the view's palette and blink phase, render, and read pixels back by cell.
 * Nothing put or changed shows until the next render. The last test drives the updater, which
 * redraws only some rows, and compares its buffer after the changes with a full drawing of the
 * same view.
 */
#include "platform/raster/page_raster.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/cell_look.h"
#include "console/ega_palette.h"
#include "console/page.h"

namespace kalbosh {
namespace {

// A page of blanks on black with the default palette, and its pixels.
struct Screen {
  // Two bytes a cell, the character code and then its attribute.
  std::vector<std::uint8_t> page = std::vector<std::uint8_t>(kPageBytes, 0);
  // Points into page above, so a copied Screen would still show the original's page, and resizing
  // page would leave the pointer dangling.
  ScreenView view;
  // Starts as zeros, alpha included, so an alpha of 255 found later must have been written by the
  // renderer.
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kRasterBytes, 0);
  Screen() {
    for (std::size_t i = 0; i < kPageBytes; i += 2) page[i] = 32, page[i + 1] = 0x07;
    view.page = page.data();
    view.palette = kDefaultPalette;
  }
  // Row and column count from 1, as in at().
  void put(int row, int column, std::uint8_t code, std::uint8_t attr) {
    const std::size_t at = cellOffset(row, column);
    page[at] = code;
    page[at + 1] = attr;
  }
  void render() { renderPage(view, pixels.data()); }
  // The pixel x 0..8, y 0..15 of the cell (row, column), both 1-based.
  Rgb at(int row, int column, int x, int y) const {
    // Cell (3, 5) starts 2 x 16 = 32 pixel rows down and 4 x 9 = 36 pixels in, thus 32 strides and
    // 144 bytes from the start.
    const std::size_t px =
        (static_cast<std::size_t>(row - 1) * 16 + static_cast<std::size_t>(y)) * kRasterStride +
        (static_cast<std::size_t>(column - 1) * 9 + static_cast<std::size_t>(x)) * 4;
    return {pixels[px], pixels[px + 1], pixels[px + 2]};
  }
  // Whether every pixel of the cell has this colour.
  bool cellIs(int row, int column, Rgb c) const {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x)
        if (!(at(row, column, x, y) == c)) return false;
    return true;
  }
};

constexpr Rgb kBlack{0, 0, 0}, kBlue{0, 0, 170}, kRed{170, 0, 0}, kLightGrey{170, 170, 170},
    kYellow{255, 255, 85};

TEST(EgaColour, ChannelsFromTheColourBits) {
  struct Case {
    int displayColour;
    Rgb rgb;
  };
  // Bits 0 to 2 add 170 to blue, green and red, bits 3 to 5 add 85 in the same order. So 20 = 16 +
  // 4 is red 170 with green 85, and 36 = 32 + 4 is red 170 + 85 = 255.
  for (const Case& c :
       {Case{0, kBlack}, Case{1, kBlue}, Case{9, {0, 0, 255}}, Case{20, {170, 85, 0}}, Case{56, {85, 85, 85}},
        Case{62, kYellow}, Case{63, {255, 255, 255}}, Case{36, {255, 0, 0}}})
    EXPECT_EQ(displayColourRgb(static_cast<std::uint8_t>(c.displayColour)), c.rgb) << c.displayColour;
}

// The cells drawn as their background alone are the codes whose glyph has no pixel.
TEST(PageRaster, TheBlankCodesAreTheGlyphsWithoutAPixel) {
  // Checked in both directions: a code wrongly called blank would lose its glyph.
  for (int code = 0; code < 256; ++code) {
    bool empty = true;
    for (std::uint16_t row : vgaGlyph(static_cast<std::uint8_t>(code))) empty = empty && row == 0;
    EXPECT_EQ(isBlankCode(static_cast<std::uint8_t>(code)), empty) << "code " << code;
  }
}

TEST(PageRaster, IsTheSizeOfEightyByTwentyFiveCellsOfNineBySixteen) {
  EXPECT_EQ(kRasterWidth, 720);
  EXPECT_EQ(kRasterHeight, 400);
  EXPECT_EQ(kRasterBytes, 720u * 400u * 4u);
}

TEST(PageRaster, FullBlockFillsItsCellInTheForegroundAndNothingElse) {
  Screen s;
  // 0x1E is background 1 and foreground 14. The four neighbours are checked because a wrong cell
  // width or offset would spill into one of them.
  s.put(3, 5, 0xDB, 0x1E);  // yellow on blue
  s.render();
  EXPECT_TRUE(s.cellIs(3, 5, kYellow));
  EXPECT_TRUE(s.cellIs(3, 4, kBlack));
  EXPECT_TRUE(s.cellIs(3, 6, kBlack));
  EXPECT_TRUE(s.cellIs(2, 5, kBlack));
  EXPECT_TRUE(s.cellIs(4, 5, kBlack));
  // Byte 3 of each four is alpha, which must be opaque over the whole page.
  for (std::size_t i = 3; i < kRasterBytes; i += 4) ASSERT_EQ(s.pixels[i], 255) << "alpha at byte " << i;
}

TEST(PageRaster, HalfBlocksAreComplementaryBandsOfWholeRows) {
  Screen s;
  s.put(1, 1, 0xDF, 0x1E);  // upper half block
  s.put(1, 2, 0xDC, 0x1E);  // lower half block
  s.render();
  // Fixes which half is which; the loop below only asks that the two cells be opposites and would
  // also pass with them exchanged.
  EXPECT_EQ(s.at(1, 1, 4, 0), kYellow);
  EXPECT_EQ(s.at(1, 1, 4, 15), kBlue);
  for (int y = 0; y < 16; ++y) {
    const Rgb upper = s.at(1, 1, 0, y);
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(s.at(1, 1, x, y), upper) << "a whole row of the cell, row " << y;
      EXPECT_EQ(s.at(1, 2, x, y), upper == kYellow ? kBlue : kYellow) << x << "," << y;
    }
    // A yellow row needs a yellow one above it, so the band reaches the top without a gap. Where
    // it ends is left open.
    if (y > 0 && upper == kYellow) {
      EXPECT_EQ(s.at(1, 1, 0, y - 1), kYellow) << "one band from the top";
    }
  }
}

TEST(PageRaster, NinthColumnRepeatsTheEighthOnlyForLineDrawingCodes) {
  Screen s;
  // Lays out all 256 codes, 64 to a row: 0xC4 = 196 goes to row 1 + 3 = 4, column 1 + 4 = 5.
  for (int code = 0; code < 256; ++code)
    s.put(1 + code / 64, 1 + code % 64, static_cast<std::uint8_t>(code), 0x0F);
  s.render();
  for (int code = 0; code < 256; ++code) {
    const int row = 1 + code / 64, column = 1 + code % 64;
    for (int y = 0; y < 16; ++y) {
      const Rgb ninth = s.at(row, column, 8, y);
      // The full block 0xDB lies in this range too, which is how it fills all nine columns.
      if (code >= 0xC0 && code <= 0xDF)
        EXPECT_EQ(ninth, s.at(row, column, 7, y)) << "code " << code << " row " << y;
      else
        EXPECT_EQ(ninth, kBlack) << "code " << code << " row " << y;
    }
  }
}

TEST(PageRaster, HorizontalLineRunsOnAcrossCellsWhereLettersKeepAGap) {
  Screen s;
  for (int c = 1; c <= 3; ++c) s.put(1, c, 0xC4, 0x07);  // ─
  s.put(2, 1, 0x41, 0x07);                               // A
  s.put(3, 1, 0x5F, 0x07);                               // _
  s.render();
  // Counts the pixel rows that are lit over all 27 pixels of the three cells; a gap at any cell
  // border would leave none.
  int lineRows = 0;
  for (int y = 0; y < 16; ++y) {
    bool whole = true;
    for (int c = 1; c <= 3; ++c)
      for (int x = 0; x < 9; ++x) whole = whole && s.at(1, c, x, y) == kLightGrey;
    lineRows += whole;
  }
  EXPECT_EQ(lineRows, 1) << "one unbroken pixel row across the three cells";
  // Shows that the underscore's gap comes from the ninth column being left out, not from a glyph
  // too narrow to reach it.
  bool underscoreReachesEighth = false;
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(s.at(2, 1, 8, y), kBlack) << "A, row " << y;
    EXPECT_EQ(s.at(3, 1, 8, y), kBlack) << "_, row " << y;
    underscoreReachesEighth = underscoreReachesEighth || s.at(3, 1, 7, y) == kLightGrey;
  }
  EXPECT_TRUE(underscoreReachesEighth);
}

TEST(PageRaster, BlinkingCellShowsOnlyItsBackgroundInTheHiddenPhase) {
  Screen s;
  // 0x9E is 0x1E with bit 7, the blink bit, set.
  s.put(5, 10, 0xDB, 0x9E);  // blinking yellow on blue
  s.put(5, 11, 0xDB, 0x1E);  // the same, not blinking
  s.view.blinkVisible = true;
  s.render();
  EXPECT_TRUE(s.cellIs(5, 10, kYellow));
  s.view.blinkVisible = false;
  s.render();
  EXPECT_TRUE(s.cellIs(5, 10, kBlue));
  EXPECT_TRUE(s.cellIs(5, 11, kYellow));
}

TEST(PageRaster, BackgroundTakesBitsFourToSixAndBitSevenIsBlink) {
  Screen s;
  s.put(1, 1, 32, 0xF0);  // background bits 111 and the blink bit: light grey, not white
  s.render();
  EXPECT_TRUE(s.cellIs(1, 1, kLightGrey));
}

TEST(PageRaster, ColourNumbersShowThroughThePalette) {
  // Colour numbers 0..15 as foreground and 0..7 as background under the default palette.
  Screen s;
  for (int n = 0; n < 16; ++n) s.put(1, 1 + n, 0xDB, static_cast<std::uint8_t>(n));
  // Only eight backgrounds: shifting 8 or more by four would set the blink bit instead. Blanks
  // leave the background alone in sight, as full blocks do the foreground.
  for (int n = 0; n < 8; ++n) s.put(2, 1 + n, 32, static_cast<std::uint8_t>(n << 4));
  s.render();
  const Rgb defaults[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int n = 0; n < 16; ++n) EXPECT_TRUE(s.cellIs(1, 1 + n, defaults[n])) << "foreground " << n;
  for (int n = 0; n < 8; ++n) EXPECT_TRUE(s.cellIs(2, 1 + n, defaults[n])) << "background " << n;
}

TEST(PageRaster, PaletteChangeRecoloursForegroundAndBackgroundAlike) {
  Screen s;
  // Colour 0 is the foreground in this cell and the background in the next; cell 3 is an untouched
  // blank, so all three must turn red.
  s.put(1, 1, 0xDB, 0x10);  // black block on blue
  s.put(1, 2, 32, 0x07);    // blank on black
  s.view.palette[0] = 4;    // black shows red
  s.render();
  EXPECT_TRUE(s.cellIs(1, 1, kRed));
  EXPECT_TRUE(s.cellIs(1, 2, kRed));
  EXPECT_TRUE(s.cellIs(1, 3, kRed));
}

TEST(PageRasterUpdate, RedrawsOnlyTheRowsThatShowDifferently) {
  Screen s;
  // The buffer the updates share. It must last from call to call, because rows reported as
  // unchanged are not drawn again.
  std::vector<std::uint8_t> kept(kRasterBytes, 0);
  PageRaster raster;
  // Draws the whole page afresh into s.pixels, so a row that update wrongly skipped shows up as a
  // difference.
  auto same = [&] {
    s.render();
    return kept == s.pixels;
  };

  ChangedRows first = raster.update(s.view, kept.data());
  EXPECT_EQ(first.mask, (1u << 25) - 1) << "the first update draws every row";
  EXPECT_TRUE(same());
  EXPECT_FALSE(raster.update(s.view, kept.data()).any());

  s.put(7, 40, 'K', 0x1F);
  ChangedRows one = raster.update(s.view, kept.data());
  // Bit 0 stands for row 1, so row 7 is bit 6, while first() and last() give row numbers from 1.
  EXPECT_EQ(one.mask, 1u << 6);
  EXPECT_EQ(one.first(), 7);
  EXPECT_EQ(one.last(), 7);
  EXPECT_TRUE(same());

  s.put(3, 1, 'x', 0x8E);  // blinking
  s.put(20, 80, 'y', 0x8E);
  // Takes in the two new cells first, so that the next mask holds only what the blink phase
  // changes.
  raster.update(s.view, kept.data());
  s.view.blinkVisible = false;
  ChangedRows blink = raster.update(s.view, kept.data());
  EXPECT_EQ(blink.mask, (1u << 2) | (1u << 19));
  EXPECT_EQ(blink.first(), 3);
  EXPECT_EQ(blink.last(), 20);
  EXPECT_TRUE(same());

  s.view.palette[15] = 4;  // only row 7 has colour 15
  EXPECT_EQ(raster.update(s.view, kept.data()).mask, 1u << 6);
  EXPECT_TRUE(same());

  // The second put replaces the first before any update sees it. Black on black looks like the
  // blank that was there, so what counts is the look of the cell and not its bytes.
  s.put(25, 1, 'z', 0x07);  // a glyph the colour of its background changes nothing shown
  s.put(25, 1, 'z', 0x00);
  EXPECT_FALSE(raster.update(s.view, kept.data()).any());
  EXPECT_TRUE(same());

  // The raster cannot notice that its caller's buffer was cleared; forget() makes the next update
  // draw every row again.
  raster.forget();
  std::fill(kept.begin(), kept.end(), 0);
  EXPECT_EQ(raster.update(s.view, kept.data()).mask, (1u << 25) - 1);
  EXPECT_TRUE(same());
}

}  // namespace
}  // namespace kalbosh
