#pragma once
// The 64 display colours of the EGA colour set as red, green and blue.

#include <cstdint>

namespace kalbosh {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Bits 0-2 are blue, green and red at two thirds, bits 3-5 the same at one third, so each
// channel is 0, 85, 170 or 255.
constexpr Rgb displayColourRgb(std::uint8_t displayColour) {
  auto level = [displayColour](int full, int third) {
    return static_cast<std::uint8_t>(((displayColour >> full) & 1) * 0xAA +
                                     ((displayColour >> third) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

}  // namespace kalbosh
