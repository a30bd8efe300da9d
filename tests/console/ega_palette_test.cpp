// The display colours of the EGA set as red, green and blue.

#include "console/ega_palette.h"

#include <gtest/gtest.h>

namespace kalbosh {
namespace {

struct DisplayColour {
  int number;
  int red, green, blue;
};

// The colour numbers' default display colours, and the bright blue the win celebration shows.
constexpr DisplayColour kColours[] = {
    {0, 0, 0, 0},        {1, 0, 0, 170},     {2, 0, 170, 0},     {3, 0, 170, 170},   {4, 170, 0, 0},
    {5, 170, 0, 170},    {20, 170, 85, 0},   {7, 170, 170, 170}, {56, 85, 85, 85},   {57, 85, 85, 255},
    {58, 85, 255, 85},   {59, 85, 255, 255}, {60, 255, 85, 85},  {61, 255, 85, 255}, {62, 255, 255, 85},
    {63, 255, 255, 255}, {9, 0, 0, 255},
};

TEST(EgaPalette, EachChannelIsTwoThirdsPerFullBitAndOneThirdPerThirdBit) {
  for (const DisplayColour& c : kColours) {
    const std::uint32_t expected = static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
    EXPECT_EQ(egaRgb(static_cast<std::uint8_t>(c.number)), expected) << c.number;
  }
}

}  // namespace
}  // namespace kalbosh
