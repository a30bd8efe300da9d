#pragma once
// Whether the terminal named by TERM can move the cursor: TERM=dumb cannot, nor can a terminal
// whose terminfo entry has no cursor addressing. A terminal without an entry here is given the
// benefit of the doubt (over ssh the entry is often missing on this side).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh {

// The folders searched for terminfo entries, in the order the terminfo library searches them.
std::vector<std::string> terminfoFolders();

// Whether the compiled terminfo entry (legacy or 32-bit number format) has cursor_address;
// nothing when the bytes are no such entry.
std::optional<bool> entryHasCursorAddress(std::string_view entry);

// Whether the terminal `term` can be played on: true when it can or nobody knows; false, with why
// in `reason`, when it cannot.
bool cursorCanMove(std::string_view term, const std::vector<std::string>& folders, std::string& reason);

}  // namespace kalbosh
