#pragma once
// The candidate secret words, rebuilt from the built-in word data at every game.

#include <vector>

#include "console/text_builders.h"

namespace kalbosh {

inline constexpr int kWordListCapacity = 10000;

// The counts are float on purpose: every number of the game is single precision, and the word
// choice's arithmetic rounds through them where it stores a result.
struct WordList {
  std::vector<Text> entries = std::vector<Text>(kWordListCapacity + 1);  // entry 0 stays empty
  float wordCount = 0;
  float wordIndex = 0;
};

}  // namespace kalbosh
