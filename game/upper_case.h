#pragma once
// Upper case as the game knows it: only a to z change.

#include "console/text_builders.h"

namespace kalbosh {

inline Text upperCase(Text text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace kalbosh
