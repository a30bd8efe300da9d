#pragma once
// What a window's shot is held against: the headless runner's PNG files for the same keys,
// enlarged by a whole factor, pixel for pixel; or, where the picture is smoothed, the box its
// lit pixels fill.

#include <filesystem>
#include <string>

#include "tests/support/held_clock_game.h"
#include "tests/support/x_display.h"

namespace kalbosh::testing {

// The headless runner's PNG files for a script (after `clock kHeldClock`, the time the
// held-clock window holds too), named in the script.
void headlessPngs(const std::filesystem::path& dir, const std::string& script);

// A PNG file enlarged by `factor` with nearest neighbour.
Shot enlarged(const std::filesystem::path& png, int factor);

// How many pixels differ, or -1 for another size.
long differing(const Shot& a, const Shot& b);

// Waits until the window shows `expected` exactly; the fewest pixels that differed meanwhile.
long closestTo(const XServer& x, const std::string& window, const Shot& expected,
               const std::filesystem::path& file);

// The smallest box that holds every pixel brighter than black.
struct Box {
  int x = 0, y = 0, width = 0, height = 0;
};
Box litBox(const Shot& shot);
// The window's place on the screen, its inside without a window manager's frame; nothing
// (all 0) when xdotool cannot tell.
Box placeOf(const XServer& x, const std::string& window);
// Whether each side of the two is within a pixel of the other's.
bool nearlyAt(const Box& a, const Box& b);
std::string describe(const Box& box);

}  // namespace kalbosh::testing
