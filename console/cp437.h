#pragma once
// Code page 437 as the PC text screen shows it, and its UTF-8 forms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kalbosh {

extern const std::array<char32_t, 256> kCp437Glyphs;

// The glyph of a code; 0 and 255 read as a plain blank, as the screen shows them.
char32_t cp437Glyph(std::uint8_t code);

// Appends the UTF-8 form of the code's glyph to out.
void appendGlyphUtf8(std::string& out, std::uint8_t code);

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// The code whose glyph is this code point, if any. U+0020 gives 32, U+00A0 gives 255.
std::optional<std::uint8_t> cp437FromCodePoint(char32_t codePoint);

}  // namespace kalbosh
