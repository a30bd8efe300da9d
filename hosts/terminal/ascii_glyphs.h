#pragma once
// Code page 437 for a terminal whose character set is not UTF-8: the closest ASCII.

#include <cstdint>

namespace kalbosh {

// Printable ASCII as itself; box drawing as + - |; blocks and shades as #; accented and Greek
// letters as their plain letter; anything else as ?. Codes 0 and 255 are blanks.
char asciiGlyph(std::uint8_t code);

}  // namespace kalbosh
