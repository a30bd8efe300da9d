#pragma once
// The candidate secret words, rebuilt from the built-in word data at every game.

#include <string_view>
#include <vector>

#include "console/text_builders.h"

namespace kalbosh {

inline constexpr int kWordListCapacity = 10000;

struct WordList {
  std::vector<Text> entries = std::vector<Text>(kWordListCapacity + 1);  // entry 0 stays empty
  float wordCount = 0;
  float wordIndex = 0;
};

// The built-in word data: 47 lines of 11 items, the last item "EIND".
const std::vector<std::string_view>& wordDataLines();

}  // namespace kalbosh
