/*
 * Cuts a fixed box of text cells out of the title's pixels, centres it on a backdrop sampled from
 * the title itself, and scales the result.
 */
#include "platform/icons/title_icon.h"

#include "platform/raster/page_raster.h"
#include "platform/raster/vga_font.h"

namespace kalbosh {

PixelBox titleIconPart() { return {2 * kGlyphWidth, 2 * kGlyphHeight, 10 * kGlyphWidth, 7 * kGlyphHeight}; }

Picture titleIcon(const Picture& title, int size) {
  const PixelBox k = titleIconPart();
  // The blank cell left of the K gives the backdrop.
  const std::uint8_t* blank =
      &title.rgba[static_cast<std::size_t>(k.y + 8) * kRasterStride + static_cast<std::size_t>(k.x - 5) * 4];
  // The sample is pixel (13, 40), inside the cell just left of the box, which starts at (18, 32).
  const std::uint8_t backdrop[4] = {blank[0], blank[1], blank[2], blank[3]};
  return scaledSquare(squareAround(title, k, kTitleIconSquare, backdrop), size);
}

}  // namespace kalbosh
