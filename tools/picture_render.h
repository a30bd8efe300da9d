#pragma once
// A picture as it looks: plain glyphs like the headless runner's `screen`, or coloured for a
// terminal with SGR sequences.

#include <string>

#include "tools/picture.h"

namespace kalbosh {

enum class TerminalColours { sixteen, trueColour };

// 25 lines of 80 UTF-8 glyphs; codes 0, 32 and 255 are blanks.
std::string pictureText(const Picture& picture);

// The same lines in the picture's colours under the default palette, blink as SGR 5; every line
// ends with the colours reset.
std::string pictureInColour(const Picture& picture, TerminalColours colours);

}  // namespace kalbosh
