#include "console/numbers.h"

#include <cmath>

namespace kalbosh {

std::int16_t roundToInteger(long double x) {
  // nearbyint follows the default rounding mode, round-half-to-even.
  long double r = std::nearbyint(x);
  if (r > 32767.0L) return 32767;
  if (r < -32768.0L) return -32768;
  return static_cast<std::int16_t>(r);
}

float floorToWhole(long double x) { return static_cast<float>(std::floor(x)); }

}  // namespace kalbosh
