#include "hosts/terminal/ascii_glyphs.h"

namespace kalbosh {
namespace {

// Codes 128 to 175: letters with accents, currency signs, and punctuation without an ASCII form.
constexpr char kLatin[48 + 1] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao????????";
// Codes 224 to 254: Greek letters and mathematical signs.
constexpr char kGreek[31 + 1] = "aBGpSsutFOOd?fen????????????n?#";

}  // namespace

char asciiGlyph(std::uint8_t code) {
  if (code == 0 || code == 255) return ' ';
  if (code >= 32 && code <= 126) return static_cast<char>(code);
  if (code >= 128 && code <= 175) return kLatin[code - 128];
  if (code >= 176 && code <= 178) return '#';  // the shades
  if (code == 179 || code == 186) return '|';
  if (code == 196 || code == 205) return '-';
  if (code >= 180 && code <= 218) return '+';  // corners, tees and crossings
  if (code >= 219 && code <= 223) return '#';  // the blocks
  if (code >= 224) return kGreek[code - 224];
  return '?';  // the signs of codes 1 to 31 and 127
}

}  // namespace kalbosh
