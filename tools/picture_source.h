#pragma once
// Picture sources: a page as text a person can read and edit. The glyph layer holds the 25 rows
// of 80 glyphs between bars, then come a foreground and a background layer of one colour letter
// per cell (see assets/README.md).

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/picture.h"

namespace kalbosh {

// The colour letters: 0..7 as k b g c r m y w, 8..15 as their capitals.
char colourLetter(int colour);
int colourFromLetter(char letter);  // -1 for a letter that names no colour

// The longest source there is: its four heading lines, 25 glyph rows of 80 glyphs of up to three
// bytes of UTF-8 between two bars, and 50 rows of 80 colour letters, each with its line feed.
inline constexpr std::size_t kLongestPictureSourceBytes =
    sizeof "kalbosh picture\n" + sizeof "glyphs\n" + sizeof "foreground\n" + sizeof "background\n" - 4 +
    std::size_t{25} * (1 + 80 * 3 + 1 + 1) + std::size_t{50} * (80 + 1);

// Raises PictureError naming the line (and column) at fault.
Picture parsePictureSource(std::string_view source);

// The one source that parses back to this picture.
std::string formatPictureSource(const Picture& picture);

}  // namespace kalbosh
