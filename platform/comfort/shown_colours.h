#pragma once
// The colours the display colours are shown in: the PC's own, or the contrast colours, in which
// the three marks of a guess (right place, wrong place, not in word) stay far apart for normal
// vision and for each kind of colour blindness. The console's palette is the same in both.

#include "console/ega_palette.h"

namespace kalbosh {

const ColourTable& pcColours();
const ColourTable& contrastColours();

}  // namespace kalbosh
