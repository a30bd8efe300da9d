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

// The rows of a code's glyph. The table itself stays in its made source: a global declared in a
// header reads to clang-tidy, in the browser's build (no thread-safe statics), as one that may be
// initialised at run time.
const GlyphRows& vgaGlyph(std::uint8_t code);

}  // namespace kalbosh
