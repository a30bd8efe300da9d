// The icon tool as the builds run it: every icon the K of the title's banner in the middle of a
// square of the title's blue, at each size asked for, against the headless runner's PNG of the
// title read back by an independent decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::CommandOutcome;
using testing::DecodedPng;
using testing::quoted;
using testing::readFile;
using testing::runIn;
using Rgb = std::array<int, 3>;

Rgb at(const DecodedPng& png, int x, int y) {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width) + static_cast<std::size_t>(x)) * 3;
  return {png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]};
}

// The banner's K (columns 3 to 12, rows 3 to 9, with its shadow) in title pixels, and the side of
// the square around it that every icon is a whole step from.
constexpr int kX = 18, kY = 32, kWidth = 90, kHeight = 112, kSide = 128;

class TitleIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(runIn(dir.path(), quoted(KALBOSH_HEADLESS_BIN) + " --pictures " + quoted(KALBOSH_PICTURE_DIR) +
                                    " - >/dev/null <<'EOF'\nclock 12:00:00.50\nidle\npng title.png\nEOF")
                  .status,
              0);
    title = testing::decodePng(dir / "title.png");
    ASSERT_EQ(title.error, "");
    ASSERT_EQ(title.width, 720);
  }
  // The square's pixel at (x, y): the K where it stands, else the title's blue left of it.
  Rgb square(int x, int y) const {
    const int sx = x - (kSide - kWidth) / 2 + kX, sy = y - (kSide - kHeight) / 2 + kY;
    if (sx >= kX && sx < kX + kWidth && sy >= kY && sy < kY + kHeight) return at(title, sx, sy);
    return at(title, 12, 40);
  }
  // The least and the most, channel by channel, of the square's pixels that the pixel (x, y) of
  // an icon a step of `step` pixels of the square covers.
  std::pair<Rgb, Rgb> rangeUnder(int x, int y, double step) const {
    Rgb low{255, 255, 255}, high{0, 0, 0};
    for (int sy = static_cast<int>(y * step); sy < static_cast<int>(std::ceil((y + 1) * step)); ++sy)
      for (int sx = static_cast<int>(x * step); sx < static_cast<int>(std::ceil((x + 1) * step)); ++sx)
        for (std::size_t c = 0; c < 3; ++c) {
          low[c] = std::min(low[c], square(sx, sy)[c]);
          high[c] = std::max(high[c], square(sx, sy)[c]);
        }
    return {low, high};
  }
  CommandOutcome draw(const std::string& icons) {
    return runIn(dir.path(), quoted(KALBOSH_ICONS_BIN) + " " + quoted(KALBOSH_PICTURE_DIR) + " out " + icons +
                                 " 2>" + quoted(dir / "stderr"));
  }

  testing::TempDir dir;
  DecodedPng title;
};

TEST_F(TitleIcons, TheLargestIsTheSquareInBlocks) {
  ASSERT_EQ(draw("big/icon.png:512").status, 0) << readFile(dir / "stderr");
  const DecodedPng icon = testing::decodePng(dir / "out/big/icon.png");
  ASSERT_EQ(icon.error, "");
  ASSERT_EQ(icon.width, 512);
  ASSERT_EQ(icon.height, 512);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) ASSERT_EQ(at(icon, x, y), square(x / 4, y / 4)) << x << ", " << y;
  // The K is there: the square is not all backdrop.
  EXPECT_NE(square(64, 64), square(0, 0));
}

TEST_F(TitleIcons, EverySmallerSizeHoldsOnlyColoursOfThePixelsUnderIt) {
  // The desktop's hicolor sizes and the site's: reductions by means, so each pixel lies between
  // the least and the most of the square's pixels it covers, channel by channel.
  const int sizes[] = {16, 24, 32, 48, 64, 128, 192, 256};
  std::string icons;
  for (int size : sizes)
    icons += " " + std::to_string(size) + "x" + std::to_string(size) + "/k.png:" + std::to_string(size);
  ASSERT_EQ(draw(icons).status, 0) << readFile(dir / "stderr");
  for (int size : sizes) {
    const DecodedPng icon =
        testing::decodePng(dir / "out" / (std::to_string(size) + "x" + std::to_string(size)) / "k.png");
    ASSERT_EQ(icon.error, "") << size;
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const double step = static_cast<double>(kSide) / size;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const auto [low, high] = rangeUnder(x, y, step);
        const Rgb got = at(icon, x, y);
        for (std::size_t c = 0; c < 3; ++c)
          ASSERT_TRUE(got[c] >= low[c] && got[c] <= high[c]) << size << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(TitleIcons, AWrongRequestOrFolderIsOneLineAndAFailure) {
  for (const char* wrong : {"icon.png", "icon.png:0", "icon.png:big", ":16"}) {
    const CommandOutcome bad = draw(wrong);
    EXPECT_EQ(bad.status, 2) << wrong;
    EXPECT_EQ(readFile(dir / "stderr"), "usage: kalbosh-icons PICTURE_DIR OUT_DIR FILE:SIZE...\n") << wrong;
  }
  const CommandOutcome empty = runIn(dir.path(), quoted(KALBOSH_ICONS_BIN) + " " + quoted(dir / "none") +
                                                     " out k.png:16 2>" + quoted(dir / "stderr"));
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(readFile(dir / "stderr").find("no title picture in"), std::string::npos)
      << readFile(dir / "stderr");
  EXPECT_FALSE(fs::exists(dir / "out/k.png"));
}

}  // namespace
}  // namespace kalbosh
