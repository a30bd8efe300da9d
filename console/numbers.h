#pragma once
// The two ways a number of the game becomes a whole number.

#include <cstdint>

namespace kalbosh {

// Nearest whole number, exactly halfway going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Applied to the exact intermediate value; results outside the 16-bit range saturate.
std::int16_t roundToInteger(long double x);

// The largest whole number not greater than x, as a single.
float floorToWhole(long double x);

}  // namespace kalbosh
