#pragma once
// Picture sources: a page as text a person can read and edit. The glyph layer holds the 25 rows
// of 80 glyphs between bars, then come a foreground and a background layer of one colour letter
// per cell (see assets/README.md).

#include <string>
#include <string_view>

#include "tools/picture.h"

namespace kalbosh {

// The colour letters: 0..7 as k b g c r m y w, 8..15 as their capitals.
char colourLetter(int colour);
int colourFromLetter(char letter);  // -1 for a letter that names no colour

// Raises PictureError naming the line (and column) at fault.
Picture parsePictureSource(std::string_view source);

// The one source that parses back to this picture.
std::string formatPictureSource(const Picture& picture);

}  // namespace kalbosh
