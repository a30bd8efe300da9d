#pragma once
// The glyphs of the text screen: 256 codes of code page 437, 16 rows of 9 pixels each, made
// from assets/vga_font.txt by the build.

#include <array>
#include <cstdint>

namespace kalbosh {

inline constexpr int kGlyphWidth = 9;
inline constexpr int kGlyphHeight = 16;

// One row of a glyph: bit 8 is the leftmost pixel, bit 0 the ninth.
using GlyphRows = std::array<std::uint16_t, kGlyphHeight>;

extern const std::array<GlyphRows, 256> kVgaFont;

}  // namespace kalbosh
