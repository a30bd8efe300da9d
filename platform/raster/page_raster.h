#pragma once
// The page as the screen shows it, in pixels: each cell a 9x16 glyph of the VGA font in its
// foreground over its background, both through the palette; a blinking cell shows only its
// background in the hidden phase; no cursor. Pure computation, no I/O.

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/cell_look.h"
#include "console/ports.h"
#include "platform/raster/vga_font.h"

namespace kalbosh {

inline constexpr int kRasterWidth = kColumns * kGlyphWidth;                  // 720
inline constexpr int kRasterHeight = kRows * kGlyphHeight;                   // 400
inline constexpr std::size_t kRasterStride = std::size_t{kRasterWidth} * 4;  // bytes of one pixel row
// A raster: kRasterHeight rows of kRasterWidth pixels, top row first, each pixel the bytes red,
// green, blue and alpha (255), the layout of a canvas's ImageData.
inline constexpr std::size_t kRasterBytes = kRasterStride * kRasterHeight;

// The whole page into `rgba` (kRasterBytes).
void renderPage(const ScreenView& view, std::uint8_t* rgba);

// Which text rows an update redrew: bit r for row r + 1. Pixel rows 16 r .. 16 r + 15.
struct ChangedRows {
  std::uint32_t mask = 0;
  bool any() const { return mask != 0; }
  bool row(int r) const { return (mask >> (r - 1)) & 1; }  // r 1..25
  int first() const;                                       // 1..25, the topmost changed row; 0 when none
  int last() const;                                        // 1..25, the lowest changed row; 0 when none
};

// Keeps a caller's raster up to date with as little drawing as possible: it remembers what
// every cell shows (glyph, colours) and redraws only the cells that show differently.
class PageRaster {
 public:
  // Brings `rgba` (kRasterBytes, the same buffer every time) to the view. The first update and
  // the first after forget() draw every cell; later ones trust `rgba` to hold what the previous
  // update left there.
  ChangedRows update(const ScreenView& view, std::uint8_t* rgba);
  // The buffer's contents are unknown (a new buffer): the next update draws everything.
  void forget() { known_ = false; }

 private:
  std::array<CellLook, kPageCells> shown_{};  // each cell as last drawn
  const ColourTable* colours_ = nullptr;      // the colours the cells were drawn in
  bool known_ = false;
};

}  // namespace kalbosh
