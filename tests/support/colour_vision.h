#pragma once
// Colour science for tests of the contrast colours: CIELAB from sRGB, the CIEDE2000 difference,
// and colour-blind vision simulated with the matrices of Machado, Oliveira and Fernandes (2009)
// at severity 1, applied to linear RGB.

#include <array>
#include <cstdint>
#include <string>

namespace kalbosh::testing {

struct Lab {
  double l = 0, a = 0, b = 0;
};

enum class Vision { normal, protanopia, deuteranopia, tritanopia };
inline constexpr std::array<Vision, 4> kVisions = {Vision::normal, Vision::protanopia, Vision::deuteranopia,
                                                   Vision::tritanopia};
std::string visionName(Vision v);

// CIELAB (D65) of an sRGB colour 0xRRGGBB.
Lab labOf(std::uint32_t rgb);
// The colour as someone with that vision sees it, as sRGB 0xRRGGBB (rounded).
std::uint32_t simulate(std::uint32_t rgb, Vision v);
// CIEDE2000 colour difference, kL = kC = kH = 1.
double ciede2000(const Lab& x, const Lab& y);
// The difference of two sRGB colours as seen with that vision.
double difference(std::uint32_t x, std::uint32_t y, Vision v);

}  // namespace kalbosh::testing
