#pragma once
// The six lines of the WINNER! banner, in block characters of code page 437.

#include <array>

#include "console/text_builders.h"

namespace kalbosh {

inline constexpr int kWinBannerLines = 6;

// Line n (1 to 6) of the banner, top line first.
const Text& winBannerLine(int n);

// Foreground of line n; every line stands on black.
int winBannerColour(int n);

}  // namespace kalbosh
