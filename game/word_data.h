#pragma once
// The built-in word data the candidate words are rebuilt from.

#include <string_view>
#include <vector>

namespace kalbosh {

// The built-in word data: 47 lines of 11 items, the last item "EIND".
const std::vector<std::string_view>& wordDataLines();

}  // namespace kalbosh
