// Where the page goes in a window of any size, and the window's first size.

#include "hosts/window/picture_box.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kalbosh {
namespace {

struct BoxCase {
  int width, height;
  PixelShape shape;
  PictureBox box;
};

class PictureBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PictureBoxes, TheLargestBoxOfTheShapeCentredWithTheWholeFactorsBelowIt) {
  const BoxCase& c = GetParam();
  const PictureBox box = pictureBoxIn(c.width, c.height, c.shape);
  EXPECT_EQ(box.x, c.box.x);
  EXPECT_EQ(box.y, c.box.y);
  EXPECT_EQ(box.width, c.box.width);
  EXPECT_EQ(box.height, c.box.height);
  EXPECT_EQ(box.scaleX, c.box.scaleX);
  EXPECT_EQ(box.scaleY, c.box.scaleY);
  const double ratio = c.shape == PixelShape::monitor ? 4.0 / 3 : 720.0 / 400;
  EXPECT_NEAR(double(box.width) / box.height, ratio, 1.0 / box.height) << "the proportions";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PictureBoxes,
    ::testing::Values(
        // A whole multiple with square pixels: the raster enlarged by nearest neighbour alone.
        BoxCase{1440, 800, PixelShape::square, {0, 0, 1440, 800, 2, 2}},
        BoxCase{720, 400, PixelShape::square, {0, 0, 720, 400, 1, 1}},
        // Wider than the shape: black beside; taller: black above and below.
        BoxCase{1600, 800, PixelShape::square, {80, 0, 1440, 800, 2, 2}},
        BoxCase{1600, 1000, PixelShape::square, {0, 55, 1600, 889, 2, 2}},
        // The PC monitor: 4:3, each pixel 1.35 times as tall as wide.
        BoxCase{1024, 768, PixelShape::monitor, {0, 0, 1024, 768, 1, 1}},
        BoxCase{1600, 1000, PixelShape::monitor, {133, 0, 1333, 1000, 1, 2}},
        BoxCase{3840, 2160, PixelShape::monitor, {480, 0, 2880, 2160, 4, 5}},
        BoxCase{640, 480, PixelShape::monitor, {0, 0, 640, 480, 1, 1}},
        BoxCase{300, 1000, PixelShape::monitor, {0, 387, 300, 225, 1, 1}}));

TEST(PictureBox, AnEmptyWindowHasAnEmptyBox) {
  const PictureBox box = pictureBoxIn(0, 600, PixelShape::monitor);
  EXPECT_EQ(box.width, 0);
  EXPECT_EQ(box.height, 0);
}

TEST(FirstWindowSize, TheLargestWholeMultipleOfTheLinesThatFitsTheDesktop) {
  struct Case {
    int width, height;
    PixelShape shape;
    int expectedWidth, expectedHeight;
  };
  for (const Case& c :
       {Case{1920, 1050, PixelShape::square, 1440, 800}, Case{1920, 1050, PixelShape::monitor, 1067, 800},
        Case{3840, 2100, PixelShape::monitor, 2667, 2000}, Case{3840, 2100, PixelShape::square, 3600, 2000},
        Case{1400, 800, PixelShape::square, 720, 400}, Case{1024, 740, PixelShape::monitor, 720, 540},
        Case{800, 570, PixelShape::monitor, 720, 540},
        // Smaller than 720 columns: as large as the desktop holds, not cut on every side.
        Case{640, 480, PixelShape::monitor, 640, 480}, Case{640, 400, PixelShape::square, 640, 356},
        Case{700, 470, PixelShape::monitor, 627, 470}}) {
    const WindowSize size = firstWindowSize(c.width, c.height, c.shape);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace kalbosh
