/*
 * Turns a picture into terminal text, walking the page row by row and appending each cell's glyph
 * as UTF-8. The coloured form also writes an escape sequence wherever the attribute changes within
 * a row. Without those sequences both forms give the same text.
 */
#include "tools/picture_render.h"

#include <array>

#include "console/cp437.h"
#include "console/ega_palette.h"
#include "console/page.h"

namespace kalbosh {

namespace {

// The PC's colour order against the terminal's: blue and red, cyan and brown trade places.
constexpr std::array<int, 8> kTerminalOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute 0x1E has foreground 14 and background 1; with sixteen colours that gives 90 + 3 and 40
// + 4, so ESC[0;93;44m.
std::string sgr(std::uint8_t attr, TerminalColours colours) {
  const std::size_t fg = attr & 0x0F;
  const std::size_t bg = (attr >> 4) & 0x07;
  // The leading 0 clears what came before; otherwise a blink would carry over into a cell without
  // one.
  std::string s = "\x1b[0";
  if (attr & 0x80) s += ";5";
  if (colours == TerminalColours::trueColour) {
    const Rgb f = displayColourRgb(kDefaultPalette[fg]);
    const Rgb b = displayColourRgb(kDefaultPalette[bg]);
    s += ";38;2;" + std::to_string(f.r) + ";" + std::to_string(f.g) + ";" + std::to_string(f.b);
    s += ";48;2;" + std::to_string(b.r) + ";" + std::to_string(b.g) + ";" + std::to_string(b.b);
  } else {
    s += ";" + std::to_string((fg >= 8 ? 90 : 30) + kTerminalOrder[fg & 7]);
    s += ";" + std::to_string(40 + kTerminalOrder[bg]);
  }
  return s + "m";
}

}  // namespace

std::string pictureText(const Picture& picture) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) appendGlyphUtf8(out, glyphCode(picture, row, column));
    out += '\n';
  }
  return out;
}

std::string pictureInColour(const Picture& picture, TerminalColours colours) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    // No attribute equals -1, so each row sets its colours anew after the reset that ended the row
    // above.
    int current = -1;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t attr = attribute(picture, row, column);
      if (attr != current) {
        out += sgr(attr, colours);
        current = attr;
      }
      appendGlyphUtf8(out, glyphCode(picture, row, column));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace kalbosh
