// The quick paths of roundToInteger and floorToWhole against the library's rounding of the same
// long double, over every value the game converts and the halves, the whole numbers and their
// neighbours across the 16-bit range and beyond.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "console/numbers.h"

namespace kalbosh {
namespace {

// The rounding as the library does it: nearest, halfway to even, saturated to 16 bits.
std::int16_t libraryRounding(long double x) {
  const long double r = std::nearbyint(x);
  if (r > 32767.0L) return 32767;
  if (r < -32768.0L) return -32768;
  return static_cast<std::int16_t>(r);
}

float libraryFloor(long double x) { return static_cast<float>(std::floor(x)); }

// The word choice rounds u * (count - 1) + 1, u any of the generator's 2^24 units, for the
// 516 words of the list; the other values the game rounds are whole singles, or their sums.
TEST(RoundToIntegerQuickly, AgreesWithTheLibraryOnEverySecretWordIndex) {
  int differing = 0;
  for (std::uint32_t state = 0; state < (1u << 24); ++state) {
    const float u = static_cast<float>(state) / 16777216.0f;
    const long double v = static_cast<long double>(u) * (516.0L - 1) + 1;
    if (roundToInteger(v) != libraryRounding(v) && differing++ < 3)
      ADD_FAILURE() << "u = " << u << ": " << roundToInteger(v) << " against " << libraryRounding(v);
  }
  EXPECT_EQ(differing, 0);
}

// The loss screen's colours are the floor of u * 7.
TEST(FloorToWholeQuickly, AgreesWithTheLibraryOnEveryColourOfTheLossScreen) {
  int differing = 0;
  for (std::uint32_t state = 0; state < (1u << 24); ++state) {
    const long double v = static_cast<long double>(static_cast<float>(state) / 16777216.0f) * 7;
    if (floorToWhole(v) != libraryFloor(v) && differing++ < 3)
      ADD_FAILURE() << static_cast<double>(v) << ": " << floorToWhole(v) << " against " << libraryFloor(v);
  }
  EXPECT_EQ(differing, 0);
}

TEST(WholeNumbersQuickly, AgreeWithTheLibraryAtEveryHalfAndWholeAndBesideThem) {
  int differing = 0;
  auto check = [&](long double x) {
    if (roundToInteger(x) != libraryRounding(x) && differing++ < 3)
      ADD_FAILURE() << static_cast<double>(x) << ": " << roundToInteger(x) << " against "
                    << libraryRounding(x);
    const float floor = floorToWhole(x), expected = libraryFloor(x);
    if ((floor != expected || std::signbit(floor) != std::signbit(expected)) && differing++ < 3)
      ADD_FAILURE() << static_cast<double>(x) << ": floor " << floor << " against " << expected;
  };
  for (int n = -70000; n <= 70000; ++n) {
    const long double whole = n, half = n + 0.5L;
    for (long double x : {whole, std::nextafter(whole, -1e9L), std::nextafter(whole, 1e9L), half,
                          std::nextafter(half, -1e9L), std::nextafter(half, 1e9L), n + 0.25L, n + 0.75L,
                          static_cast<long double>(static_cast<float>(half)),
                          static_cast<long double>(std::nextafter(static_cast<float>(half), 1e9f))})
      check(x);
  }
  for (long double x : {0.0L, -0.0L, 1e-30L, -1e-30L, 1e30L, -1e30L, 65535.5L, -65536.5L, 2147483648.5L,
                        2147483647.5L, -2147483648.5L, -2147483647.75L, 1e15L + 0.5L,
                        static_cast<long double>(INFINITY), -static_cast<long double>(INFINITY)})
    check(x);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace kalbosh
