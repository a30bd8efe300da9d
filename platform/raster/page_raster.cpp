/*
 * Draws a text page into an RGBA buffer, cell by cell. renderPage draws every cell and keeps
 * nothing; PageRaster::update compares each cell's look with the one it drew last and repaints
 * just those that differ, so it needs the same buffer each time, or forget() first. Both go
 * through drawCell, which covers a whole cell, background included, so nothing old shows through.
 */
#include "platform/raster/page_raster.h"

#include <array>
#include <cstring>

#include "console/cell_look.h"
#include "console/ega_palette.h"

namespace kalbosh {

namespace {

void putPixel(std::uint8_t* at, Rgb c) {
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
  at[3] = 255;
}

void drawCell(const ScreenView& view, std::uint8_t* rgba, int index, CellLook look) {
  const int row = index / kColumns, column = index % kColumns;
  const Rgb fg = rgbChannels(shownRgb(view, look.fg)), bg = rgbChannels(shownRgb(view, look.bg));
  // Both colours of the cell as ready-made pixels, so each pixel is one 4-byte copy.
  std::uint8_t pixels[2][4];
  putPixel(pixels[0], bg);
  putPixel(pixels[1], fg);
  const GlyphRows& glyph = vgaGlyph(look.code);
  std::uint8_t* line = rgba + static_cast<std::size_t>(row) * kGlyphHeight * kRasterStride +
                       static_cast<std::size_t>(column) * kGlyphWidth * 4;
  for (int y = 0; y < kGlyphHeight; ++y, line += kRasterStride) {
    const unsigned bits = glyph[static_cast<std::size_t>(y)];
    std::uint8_t* pixel = line;
    // The leftmost pixel is the highest of the row's bits: with 9 columns, x = 0 reads bit 8 and x
    // = 8 reads bit 0.
    for (int x = 0; x < kGlyphWidth; ++x, pixel += 4)
      std::memcpy(pixel, pixels[(bits >> (kGlyphWidth - 1 - x)) & 1], 4);
  }
}

}  // namespace

// Plain loops rather than <bit>, which older libc++ (Emscripten's among them) lacks in part.
int ChangedRows::first() const {
  for (int r = 1; r <= kRows; ++r)
    if (row(r)) return r;
  return 0;
}
int ChangedRows::last() const {
  for (int r = kRows; r >= 1; --r)
    if (row(r)) return r;
  return 0;
}

void renderPage(const ScreenView& view, std::uint8_t* rgba) {
  for (int i = 0; i < kRows * kColumns; ++i) drawCell(view, rgba, i, shownLook(view, i));
}

ChangedRows PageRaster::update(const ScreenView& view, std::uint8_t* rgba) {
  ChangedRows changed;
  // The tables are compared by address, so the same table with altered contents does not count as
  // a change.
  if (view.colours != colours_) known_ = false;  // other colours: every cell looks different
  colours_ = view.colours;
  for (int i = 0; i < kRows * kColumns; ++i) {
    const CellLook look = shownLook(view, i);
    CellLook& drawn = shown_[static_cast<std::size_t>(i)];
    if (known_ && drawn == look) continue;
    drawn = look;
    drawCell(view, rgba, i, look);
    // Cell 165 lies in row 165 / 80 = 2 counted from 0, so bit 2 is set, which row(3) reads.
    changed.mask |= 1u << (i / kColumns);
  }
  known_ = true;
  return changed;
}

}  // namespace kalbosh
