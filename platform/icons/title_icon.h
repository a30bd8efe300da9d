#pragma once
// The game's icon, at any size, from the title screen's pixels as the program shows them when
// it first waits for a key: the K of its banner, shadow included, in the middle of a square of
// the title's blue. The site's icons and the desktop's are all drawn by it.

#include "platform/icons/icon_image.h"

namespace kalbosh {

// The banner's K: columns 3 to 12 and rows 3 to 9 of the title, in pixels.
PixelBox titleIconPart();

// The side of the square the icons are scaled from: 16 to 512 in the usual sizes are whole
// steps from it (16 = 128 / 8, 24 = 128 x 3 / 16, 192 = 128 x 3 / 2 ...).
inline constexpr int kTitleIconSquare = 128;

// The icon of `size` x `size` from the title's pixels (a whole page, kRasterWidth x
// kRasterHeight).
Picture titleIcon(const Picture& title, int size);

}  // namespace kalbosh
