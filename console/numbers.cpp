#include "console/numbers.h"

#include <cfloat>
#include <cmath>

namespace kalbosh {
namespace {

// 2 to the power of the long double's mantissa bits less one: the least value whose neighbours
// are a whole unit apart, whatever the long double is (x87 extended, quad, double).
constexpr long double unitAtLastBit() {
  long double r = 1;
  for (int i = 1; i < LDBL_MANT_DIG; ++i) r *= 2;
  return r;
}

// The nearest whole number, halfway to even, for |x| well below unitAtLastBit: the sum keeps no
// bits below the units, so the hardware's own rounding does it. The library's nearbyint and floor
// give the same but save and restore the floating-point state at every call, and the game
// rounds thousands of times a game.
long double nearestWhole(long double x) {
  constexpr long double shift = unitAtLastBit();
  return x >= 0 ? (x + shift) - shift : (x - shift) + shift;
}

constexpr long double kQuickRange = 2147483648.0L;  // far inside every unitAtLastBit

}  // namespace

std::int16_t roundToInteger(long double x) {
  if (x > -32768.5L && x < 32767.5L) return static_cast<std::int16_t>(static_cast<double>(nearestWhole(x)));
  // nearbyint follows the default rounding mode, round-half-to-even.
  long double r = std::nearbyint(x);
  if (r > 32767.0L) return 32767;
  if (r < -32768.0L) return -32768;
  return static_cast<std::int16_t>(r);
}

float floorToWhole(long double x) {
  if (x > -kQuickRange && x < kQuickRange && x != 0) {  // a zero keeps its sign below
    long double r = nearestWhole(x);
    if (r > x) r -= 1;
    return static_cast<float>(static_cast<double>(r));  // whole and small: exact as a double
  }
  return static_cast<float>(std::floor(x));
}

}  // namespace kalbosh
