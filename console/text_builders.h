#pragma once
// One-character texts and runs of one character. Texts are bytes of code page 437.

#include <string>

namespace kalbosh {

using Text = std::string;

// The one-character text of a code 0..255; error 5 outside that range.
Text charText(int code);

// count copies of the character with that code; error 5 for a negative count or a bad code.
Text repeatChar(int count, int code);

}  // namespace kalbosh
