#pragma once
// How a cell of the page looks: the one reading of its character and attribute byte that every
// renderer, and the flash guard, shares. The attribute's low nibble is the foreground's colour
// number, bits 4-6 the background's, and bit 7 blinks the character (it is no bright
// background): in the hidden phase of a blinking cell only its background shows.

#include <cstdint>

#include "console/ports.h"

namespace kalbosh {

// The code a cell that shows no character is drawn with.
inline constexpr std::uint8_t kBlankCode = 32;

// Codes whose glyph has no pixel: the cell shows its background alone.
constexpr bool isBlankCode(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

struct CellLook {
  std::uint8_t code = kBlankCode;  // the glyph shown; kBlankCode where none shows
  std::uint8_t fg = 0;             // a colour number 0..15, or a display colour (shownLook)
  std::uint8_t bg = 0;             // a colour number 0..7, or a display colour (shownLook)
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// A cell in a blink phase, with colour numbers: a blank or a blinking character in its hidden
// phase becomes kBlankCode.
constexpr CellLook cellLook(std::uint8_t code, std::uint8_t attribute, bool blinkVisible) {
  const bool hidden = (attribute & 0x80) != 0 && !blinkVisible;
  return {hidden || isBlankCode(code) ? kBlankCode : code, static_cast<std::uint8_t>(attribute & 15),
          static_cast<std::uint8_t>((attribute >> 4) & 7)};
}

// Cell `index` (0..1999) of `view` as it is seen: display colours 0..63 through the view's
// palette, and a character in its background's colour a blank, so that two cells that look
// alike compare equal.
CellLook shownLook(const ScreenView& view, int index);

}  // namespace kalbosh
