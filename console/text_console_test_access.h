#pragma once
// What the tests, benchmarks and fuzz targets reach inside a TextConsole for and the programs
// never do: the tone player's state, and the generator set where a test wants it. No source of
// the programs includes this header (the test layer_walls holds that).

#include <cstdint>

#include "console/text_console.h"

namespace kalbosh {

struct TextConsoleTestAccess {
  static const TonePlayer& tonePlayer(const TextConsole& console) { return console.player_; }
  static void setRandomState(TextConsole& console, std::uint32_t state) { console.randomState_ = state; }
};

}  // namespace kalbosh
