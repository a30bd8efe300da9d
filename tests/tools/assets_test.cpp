// The shipped pictures: each source is in its one canonical form, and the build turned it into
// the picture file the game reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/picture_file.h"
#include "tools/picture_source.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Asset : public ::testing::TestWithParam<const char*> {};

TEST_P(Asset, SourceRoundTripsThroughItsPictureFile) {
  const std::string name = GetParam();
  const fs::path sourcePath = fs::path(KALBOSH_ASSET_DIR) / (name + ".txt");
  const fs::path picturePath = fs::path(KALBOSH_PICTURE_DIR) / name;
  ASSERT_TRUE(fs::exists(sourcePath)) << sourcePath;
  ASSERT_TRUE(fs::exists(picturePath)) << picturePath;
  const std::string source = readAll(sourcePath);
  const Picture built = readPictureFile(picturePath);
  EXPECT_EQ(built.cells, parsePictureSource(source).cells) << name << " is older than its source";
  EXPECT_EQ(formatPictureSource(built), source);
  EXPECT_EQ(readAll(picturePath).substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Asset,
                         ::testing::Values("KALBOSH.QZ1", "kalbosh.QZ2", "win1.bsv", "win2.bsv", "win3.bsv",
                                           "win4.bsv", "win5.bsv", "win6.bsv"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (auto& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace kalbosh
