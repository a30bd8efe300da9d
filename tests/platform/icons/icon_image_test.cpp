// Icons from the title's pixels: a part set in a square, enlarged by blocks, reduced
// by means, and scaled by the two together.

#include "platform/icons/icon_image.h"

#include <gtest/gtest.h>

namespace kalbosh {
namespace {

using Colour = std::array<std::uint8_t, 4>;

Picture filled(int width, int height, const std::vector<Colour>& colours) {
  Picture p{width, height, {}};
  for (const Colour& c : colours) p.rgba.insert(p.rgba.end(), c.begin(), c.end());
  return p;
}

Colour at(const Picture& p, int x, int y) {
  const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                    static_cast<std::size_t>(x)) *
                                   4];
  return {px[0], px[1], px[2], px[3]};
}

constexpr Colour kA{200, 0, 0, 255}, kB{0, 100, 0, 255}, kC{0, 0, 51, 255}, kD{10, 20, 30, 255};

TEST(IconImage, ThePartSitsInTheMiddleOfTheSquareOnTheBackdrop) {
  // A 4 x 3 source whose middle 2 x 1 is the part (B C), in a square of 5: left (5-2)/2 = 1, top 2.
  const Picture source = filled(4, 3, {kA, kA, kA, kA, kA, kB, kC, kA, kA, kA, kA, kA});
  const std::uint8_t backdrop[4] = {kD[0], kD[1], kD[2], kD[3]};
  const Picture square = squareAround(source, {1, 1, 2, 1}, 5, backdrop);
  ASSERT_EQ(square.width, 5);
  ASSERT_EQ(square.height, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Colour want = (y == 2 && x == 1) ? kB : (y == 2 && x == 2) ? kC : kD;
      EXPECT_EQ(at(square, x, y), want) << x << ", " << y;
    }
  }
}

TEST(IconImage, EnlargingMakesBlocksAndReducingTakesTheirRoundedMeans) {
  const Picture two = filled(2, 1, {kA, kB});
  const Picture big = enlarged(two, 3);
  ASSERT_EQ(big.width, 6);
  ASSERT_EQ(big.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(at(big, x, y), x < 3 ? kA : kB);

  // Means of 2 x 2 blocks, a half rounded up: (200 + 3 x 10) / 4 = 57.5 -> 58, 60 / 4, 90 / 4 = 22.5
  // -> 23; then 0, (2 x 100 + 1) / 4 = 50.25 -> 50, 51 / 4 = 12.75 -> 13.
  const Colour e{0, 1, 0, 255};
  const Picture four = filled(4, 2, {kA, kD, kB, kB, kD, kD, kC, e});
  const Picture small = reduced(four, 2);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(at(small, 0, 0), (Colour{58, 15, 23, 255}));
  EXPECT_EQ(at(small, 1, 0), (Colour{0, 50, 13, 255}));
}

TEST(IconImage, AnUnevenRatioEnlargesThenReduces) {
  // 2 -> 3: blocks of 3, then means of 2: the corners keep their colours, the edges between two
  // colours take their mean, the middle the mean of all four.
  const Picture square = filled(2, 2, {kA, kB, kC, kD});
  const Picture out = scaledSquare(square, 3);
  ASSERT_EQ(out.width, 3);
  EXPECT_EQ(at(out, 0, 0), kA);
  EXPECT_EQ(at(out, 2, 0), kB);
  EXPECT_EQ(at(out, 0, 2), kC);
  EXPECT_EQ(at(out, 2, 2), kD);
  EXPECT_EQ(at(out, 1, 0), (Colour{100, 50, 0, 255}));
  EXPECT_EQ(at(out, 1, 1), (Colour{53, 30, 20, 255}));  // 210 / 4 = 52.5 -> 53, 120 / 4, 81 / 4 = 20.25 -> 20
}

TEST(IconImage, WholeRatiosOnlyEnlargeOrOnlyReduce) {
  const Picture square = filled(2, 2, {kA, kB, kC, kD});
  EXPECT_EQ(scaledSquare(square, 4).rgba, enlarged(square, 2).rgba);
  EXPECT_EQ(scaledSquare(enlarged(square, 2), 2).rgba, square.rgba);
}

}  // namespace
}  // namespace kalbosh
