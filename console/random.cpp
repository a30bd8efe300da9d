/*
 * Steps a 24-bit state kept by the caller, scales it to a fraction and mixes the time of day into
 * its upper bits.
 */
#include "console/random.h"

#include <cstdint>

namespace kalbosh {

float nextRandomUnit(std::uint32_t& state) {
  state = static_cast<std::uint32_t>((std::uint64_t{state} * 16598013u + 12820163u) & 0xFFFFFFu);
  // A float holds a 24-bit integer exactly, so even the largest state, 16777215, gives a result
  // below 1.
  return static_cast<float>(state) / 16777216.0f;
}

void reseedRandom(std::uint32_t& state, const TimeOfDay& time) {
  const long hundredths =
      ((static_cast<long>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100L + time.hundredths;
  const float t = static_cast<float>(static_cast<long double>(hundredths) / 100.0L);
  const auto bits = __builtin_bit_cast(std::uint64_t, static_cast<double>(t));
  const std::uint32_t x = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFFu);
  state = (state & 0xFFu) | (x << 8);
}

}  // namespace kalbosh
