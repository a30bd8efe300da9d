/*
 * Converts between code page bytes and Unicode through one table, kCp437Glyphs: forwards by index
 * and out as UTF-8, backwards by searching a sorted copy.
 */
#include "console/cp437.h"

#include <algorithm>
#include <utility>

namespace kalbosh {

char32_t cp437Glyph(std::uint8_t code) {
  if (code == 0 || code == 255) return U' ';
  return kCp437Glyphs[code];
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+2588 takes this branch and comes out as E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void appendGlyphUtf8(std::string& out, std::uint8_t code) { appendUtf8(out, cp437Glyph(code)); }

std::optional<std::uint8_t> cp437FromCodePoint(char32_t cp) {
  // Sorted once; 256 entries make a binary search cheap enough for key decoding.
  static const auto byCodePoint = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> table{};
    // Filled from the raw table, not cp437Glyph, whose blanks for 0 and 255 would make a space
    // look up as 0 instead of 32.
    for (std::size_t c = 0; c < 256; ++c) table[c] = {kCp437Glyphs[c], static_cast<std::uint8_t>(c)};
    std::sort(table.begin(), table.end());
    return table;
  }();
  if (cp == 0) return std::nullopt;
  // Code 0 is the lowest partner, so the search lands on the first entry for cp, or else on the
  // next larger code point.
  auto it =
      std::lower_bound(byCodePoint.begin(), byCodePoint.end(), std::pair<char32_t, std::uint8_t>{cp, 0});
  if (it == byCodePoint.end() || it->first != cp) return std::nullopt;
  return it->second;
}

}  // namespace kalbosh
