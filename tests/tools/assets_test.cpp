// The shipped pictures: each source is in its one canonical form, and the build turned it into
// the picture file the game reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/game_pictures.h"
#include "tests/support/shell_command.h"
#include "tools/picture_file.h"
#include "tools/picture_source.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

class Asset : public ::testing::TestWithParam<const char*> {};

TEST_P(Asset, SourceRoundTripsThroughItsPictureFile) {
  const std::string name = GetParam();
  const fs::path sourcePath = fs::path(KALBOSH_ASSET_DIR) / (name + ".txt");
  const fs::path picturePath = fs::path(KALBOSH_PICTURE_DIR) / name;
  ASSERT_TRUE(fs::exists(sourcePath)) << sourcePath;
  ASSERT_TRUE(fs::exists(picturePath)) << picturePath;
  const std::string source = readFile(sourcePath);
  const Picture built = readPictureFile(picturePath);
  EXPECT_EQ(built.cells, parsePictureSource(source).cells) << name << " is older than its source";
  EXPECT_EQ(formatPictureSource(built), source);
  EXPECT_EQ(readFile(picturePath).substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Asset, ::testing::ValuesIn(testing::kGamePictures),
                         [](const auto& instance) { return testing::pictureTestName(instance.param); });

Picture built(const char* name) { return readPictureFile(fs::path(KALBOSH_PICTURE_DIR) / name); }

// The FAQ screen writes its texts on blue over rows 3 to 23, columns 4 to 77: the picture gives
// them a blue panel there, keeps its decoration right of where the texts end, and frames the
// panel on rows 1 and 25.
TEST(AssetDesign, TheFaqPanelIsBlueUnderTheTexts) {
  struct Placement {
    int row, column, length;
  };
  const Placement texts[] = {{3, 27, 26}, {4, 26, 27}, {5, 4, 19},  {6, 4, 59},  {7, 4, 34},  {8, 4, 31},
                             {9, 4, 27},  {10, 4, 73}, {11, 4, 74}, {12, 4, 12}, {13, 4, 52}, {14, 4, 26},
                             {15, 4, 50}, {16, 4, 36}, {17, 4, 46}, {18, 4, 17}, {19, 4, 26}, {20, 4, 72},
                             {21, 4, 26}, {22, 4, 50}, {23, 4, 45}};
  const Picture faq = built("kalbosh.QZ2");
  int lastTextColumn[26] = {};
  for (const auto& t : texts)
    lastTextColumn[t.row] = std::max(lastTextColumn[t.row], t.column + t.length - 1);
  for (int row = 3; row <= 23; ++row)
    for (int column = 4; column <= 77; ++column) {
      const bool blue = (attribute(faq, row, column) & 0xF0) == 0x10;
      const bool blank = glyphCode(faq, row, column) == 32;
      if (column <= lastTextColumn[row] + 1) {
        EXPECT_TRUE(blue && blank) << "row " << row << ", column " << column;
      } else {
        EXPECT_TRUE(blue || !blank) << "row " << row << ", column " << column;
      }
    }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_NE(glyphCode(faq, 1, column), 32) << column;
    EXPECT_NE(glyphCode(faq, 25, column), 32) << column;
  }
}

// The banner pushes rows 1 to 24 up and leaves row 25 of the last frame, whichever frame that
// is; black lets the flashes of palette entry 0 light the frames up.
TEST(AssetDesign, CelebrationFramesShareTheirBottomRowAndAreMostlyBlack) {
  const Picture first = built("win1.bsv");
  for (const char* name : {"win1.bsv", "win2.bsv", "win3.bsv", "win4.bsv", "win5.bsv", "win6.bsv"}) {
    const Picture frame = built(name);
    int black = 0;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        if ((attribute(frame, row, column) & 0x70) == 0) ++black;
        if (row == 25) {
          EXPECT_EQ(attribute(frame, 25, column), attribute(first, 25, column)) << name;
          EXPECT_EQ(glyphCode(frame, 25, column), glyphCode(first, 25, column)) << name;
        }
      }
    EXPECT_GT(black, 1500) << name;
  }
}

}  // namespace
}  // namespace kalbosh
