#include "hosts/terminal/colour_approximation.h"

#include <limits>

#include "console/ega_palette.h"
#include "console/page.h"

namespace kalbosh {
namespace {

constexpr std::uint32_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  for (int shift : {16, 8, 0}) {
    // Signed, since a channel may be smaller in a than in b; the sum is at most 3 * 255 * 255 =
    // 195075.
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    sum += static_cast<std::uint32_t>(d * d);
  }
  return sum;
}

}  // namespace

std::uint32_t rgbOf256(std::uint8_t index) {
  if (index >= 232) {
    const std::uint32_t grey = 8u + 10u * (index - 232u);
    return grey << 16 | grey << 8 | grey;
  }
  // Index 196 gives cube 180, digits 5, 0, 0 in base 6, so 0xFF0000. Indexes below 16 come out as
  // black.
  const unsigned cube = index < 16 ? 0 : index - 16u;
  return kCubeLevels[cube / 36] << 16 | kCubeLevels[cube / 6 % 6] << 8 | kCubeLevels[cube % 6];
}

std::uint8_t nearest256(std::uint32_t rgb) {
  std::uint8_t best = 16;
  std::uint32_t bestDistance = std::numeric_limits<std::uint32_t>::max();
  for (unsigned index = 16; index < 256; ++index) {
    const std::uint32_t d = distance(rgb, rgbOf256(static_cast<std::uint8_t>(index)));
    // Strictly less, so on a tie the lower index stays.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<std::uint8_t>(index);
    }
  }
  return best;
}

int nearestPcColour(std::uint8_t displayColour) { return nearestPcColourToRgb(egaRgb(displayColour)); }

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
