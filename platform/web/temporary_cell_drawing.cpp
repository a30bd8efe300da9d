// TEMPORARY stand-in for the shared rasteriser (platform/raster): cells in their colours with
// crude shapes instead of the VGA glyphs. At the merge this file goes and drawCellRows() calls
// the rasteriser; nothing else in the web host changes.

#include <cstdint>

#include "platform/web/screen_frame.h"

namespace kalbosh {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// An EGA display colour 0..63 (rgbRGB): primary bits two thirds, secondary bits one third.
Rgb egaColour(std::uint8_t c) {
  auto level = [c](int primary, int secondary) {
    return static_cast<std::uint8_t>(((c >> primary) & 1) * 0xAA + ((c >> secondary) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// Whether pixel (x, y) of the cell is lit for this character.
bool lit(std::uint8_t ch, int x, int y) {
  switch (ch) {
    case 0:
    case 32:
    case 255:
      return false;
    case 219:
      return true;
    case 220:
      return y >= 8;
    case 223:
      return y < 8;
    case 221:
      return x < 5;
    case 222:
      return x >= 4;
    case 176:
      return (x + 2 * y) % 4 == 0;
    case 177:
      return (x + y) % 2 == 0;
    case 178:
      return (x + 2 * y) % 4 != 0;
    default:
      return x >= 1 && x <= 6 && y >= 3 && y <= 12 && ((ch >> ((x + y) % 8)) & 1);
  }
}

}  // namespace

void drawCellRows(const ScreenView& view, std::uint8_t* rgba, int firstRow, int endRow) {
  for (int row = firstRow; row < endRow; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const std::uint8_t ch = view.page[(row * kColumns + column) * 2];
      const std::uint8_t attr = view.page[(row * kColumns + column) * 2 + 1];
      const bool hidden = (attr & 0x80) && !view.blinkVisible;
      const Rgb fg = egaColour(view.palette[attr & 15]);
      const Rgb bg = egaColour(view.palette[(attr >> 4) & 7]);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* p = rgba + ((row * kCellHeight + y) * kScreenWidth + column * kCellWidth) * 4;
        for (int x = 0; x < kCellWidth; ++x, p += 4) {
          const Rgb c = !hidden && lit(ch, x, y) ? fg : bg;
          p[0] = c.r;
          p[1] = c.g;
          p[2] = c.b;
          p[3] = 255;
        }
      }
    }
  }
}

}  // namespace kalbosh
