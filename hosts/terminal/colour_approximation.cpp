/*
 * Measures how far apart colours are in two ways: by squared RGB distance, to find the nearest
 * entry of a smaller palette, and by contrast ratio, to keep text readable once colours have been
 * reduced to 16. The nearest-colour searches try each candidate in turn and keep the first of
 * equals. The contrast side turns RGB into luminance, luminances into ratios, and caches the
 * ratios of the 16 ANSI colours in a table.
 */
#include "hosts/terminal/colour_approximation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "console/ega_palette.h"
#include "console/page.h"

namespace kalbosh {
namespace {

constexpr std::uint32_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Squared distance over the three channels, with no root because only the order matters. The
// largest, black to white, is 3 * 255 * 255 = 195075.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    sum += static_cast<std::uint32_t>(d * d);
  }
  return sum;
}

// The 16 colours, ANSI order, as two common terminals show them by default: xterm's
// XTerm*color0..15 and VTE's own (0xC0 a channel, the bright ones 0x3F more).
constexpr std::uint32_t kXtermColours[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                             0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                             0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr std::uint32_t kVteColours[16] = {0x000000, 0xc00000, 0x00c000, 0xc0c000, 0x0000c0, 0xc000c0,
                                           0x00c0c0, 0xc0c0c0, 0x3f3f3f, 0xff3f3f, 0x3fff3f, 0xffff3f,
                                           0x3f3fff, 0xff3fff, 0x3fffff, 0xffffff};

// Undoes the sRGB curve for the lowest byte of the value, giving 0 to 1; callers shift the channel
// they want down and leave the higher bits to the mask.
double channelLight(std::uint32_t value) {
  const double c = static_cast<double>(value & 255) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The contrast of two of the 16 colours where it is worse, in xterm's palette or VTE's; worked
// out once.
double worstContrast16(std::uint8_t a, std::uint8_t b) {
  static const auto table = [] {
    std::array<std::array<double, 16>, 16> t{};
    for (std::size_t i = 0; i < 16; ++i)
      for (std::size_t k = 0; k < 16; ++k)
        t[i][k] =
            std::min(contrastRatio(relativeLuminance(kXtermColours[i]), relativeLuminance(kXtermColours[k])),
                     contrastRatio(relativeLuminance(kVteColours[i]), relativeLuminance(kVteColours[k])));
    return t;
  }();
  return table[a & 15u][b & 15u];
}

}  // namespace

double relativeLuminance(std::uint32_t rgb) {
  return 0.2126 * channelLight(rgb >> 16) + 0.7152 * channelLight(rgb >> 8) + 0.0722 * channelLight(rgb);
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero: white on
// black is 1.05 / 0.05 = 21, and equal colours give 1.
double contrastRatio(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

std::uint8_t legibleForeground16(std::uint8_t foreground, std::uint8_t background, double wanted) {
  constexpr std::uint8_t kBlack = 0;
  constexpr double kText = 4.5;  // what WCAG asks of text: more is no reason to lose a colour
  const double nearest = worstContrast16(foreground, background);
  // Bright white (15) on white (7) has a worst contrast of about 1.26, so with 2.3 wanted it fails
  // here and black, at over 11, is taken.
  if (nearest >= std::min(wanted, kText)) return foreground;
  // On a black background black scores 1, the lowest ratio there is, so the foreground stays
  // however faint it is.
  return worstContrast16(kBlack, background) > nearest ? kBlack : foreground;
}

std::uint32_t rgbOf256(std::uint8_t index) {
  if (index >= 232) {
    // The ramp runs in steps of 10 from 8 at index 232 to 238 at 255.
    const std::uint32_t grey = 8u + 10u * (index - 232u);
    return grey << 16 | grey << 8 | grey;
  }
  // Index 208 gives cube 192, whose base-6 digits are 5, 2, 0: levels 255, 135, 0, or 0xff8700. An
  // index below 16 comes out as black.
  const unsigned cube = index < 16 ? 0 : index - 16u;
  return kCubeLevels[cube / 36] << 16 | kCubeLevels[cube / 6 % 6] << 8 | kCubeLevels[cube % 6];
}

std::uint8_t nearest256(std::uint32_t rgb) {
  std::uint8_t best = 16;
  std::uint32_t bestDistance = std::numeric_limits<std::uint32_t>::max();
  for (unsigned index = 16; index < 256; ++index) {
    const std::uint32_t d = distance(rgb, rgbOf256(static_cast<std::uint8_t>(index)));
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<std::uint8_t>(index);
    }
  }
  return best;
}

int nearestPcColour(std::uint8_t displayColour) { return nearestPcColourToRgb(egaRgb(displayColour)); }

// The result is a PC number, not an ANSI one: red is 4 here but 1 in the tables above.
int nearestPcColourToRgb(std::uint32_t rgb) {
  int best = 0;
  std::uint32_t bestDistance = std::numeric_limits<std::uint32_t>::max();
  for (int n = 0; n < 16; ++n) {
    const std::uint32_t d = distance(rgb, egaRgb(kDefaultPalette[static_cast<std::size_t>(n)]));
    if (d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

}  // namespace kalbosh
