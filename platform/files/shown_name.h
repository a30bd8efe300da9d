#pragma once
// Text from outside (a file name, an argument, a word of a script, a variable of the environment)
// as a program's message shows it: no byte of it reaches the terminal as a control. Bytes that
// are not printable ASCII are written as \xNN (an escape sequence, a line break, a byte of UTF-8
// alike), so the message says exactly which bytes the name holds and the terminal acts on none.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace kalbosh {

// In single quotes, always: unknown command 'frobnicate', 'evil/\x1B]0;T\x07x.bsv'. A quote or
// a backslash inside is written \' or \\. Past `atMost` bytes the rest is left out and its
// length told: 'aaaa... (6000 bytes)'.
std::string quotedText(std::string_view text, std::size_t atMost = std::numeric_limits<std::size_t>::max());

// As it is where it is plain (printable ASCII, no quote or backslash, not empty), else quoted:
// for a name at the head of a message, "none.bsv: No such file or directory".
std::string shownName(std::string_view name);

// Only the bytes escaped, no quotes: for a message that already holds outside text in its words.
std::string escapedControls(std::string_view text);

}  // namespace kalbosh
