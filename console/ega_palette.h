#pragma once
// The 64 display colours of the EGA colour set, which the palette entries hold.

#include <array>
#include <cstdint>

namespace kalbosh {

// Red, green and blue of display colour 0..63 as 0xRRGGBB: bits 0, 1, 2 are blue, green and red
// at full strength, bits 3, 4, 5 the same at one third, so each channel is 0, 85, 170 or 255.
constexpr std::uint32_t egaRgb(std::uint8_t displayColour) {
  const std::uint32_t bits = displayColour;
  auto level = [bits](int fullBit, int thirdBit) -> std::uint32_t {
    return 85u * (2u * ((bits >> fullBit) & 1u) + ((bits >> thirdBit) & 1u));
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// The red, green and blue (0xRRGGBB) of each of the 64 display colours.
using ColourTable = std::array<std::uint32_t, 64>;

constexpr ColourTable egaColourTable() {
  ColourTable t{};
  for (std::size_t c = 0; c < 64; ++c) t[c] = egaRgb(static_cast<std::uint8_t>(c));
  return t;
}

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour 0xRRGGBB as three channels, for pixels.
constexpr Rgb rgbChannels(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb)};
}

// The same colour as three channels, for pixels.
constexpr Rgb displayColourRgb(std::uint8_t displayColour) { return rgbChannels(egaRgb(displayColour)); }

}  // namespace kalbosh
