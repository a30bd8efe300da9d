// The built pictures in the game: the title shows through the headless runner exactly as
// drawn, and every picture loads with the game's own loader, found regardless of case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "hosts/headless/headless_runner.h"
#include "tests/support/fake_ports.h"
#include "tests/support/game_pictures.h"
#include "tools/picture_file.h"
#include "tools/picture_render.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

// Checks the built picture files against what the game makes of them, along two paths. One runs a
// script through the headless runner and compares its printed characters and attributes with the
// file. The other has the console of a fake machine load each picture and compares page memory
// with the file's cells. The last test asks only that loading does not throw when the case of a
// name varies.
const fs::path kPictures = KALBOSH_PICTURE_DIR;

std::string attrsOf(const Picture& p) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // Room for two hex digits and the terminating NUL, so attribute 0x1E adds "1E" to the row.
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", attribute(p, row, column));
      out += hex;
    }
    out += '\n';
  }
  return out;
}

TEST(Pictures, TheTitleShowsAsDrawn) {
  std::istringstream script("idle\nscreen\nattrs\n");
  std::ostringstream out, err;
  ASSERT_EQ(runHeadlessScript(script, out, err, kPictures), 0) << err.str();
  const Picture title = readPictureFile(kPictures / "KALBOSH.QZ1");
  // The whole output is compared, so a stray line fails too. The closing "running" says the
  // program was still going when the script ran out.
  EXPECT_EQ(out.str(), "screen\n" + pictureText(title) + "attrs\n" + attrsOf(title) + "running\n");
  EXPECT_EQ(err.str(), "");
}

class PictureLoads : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureLoads, FillsThePageWithTheGamesLoader) {
  testing::FakeMachine machine(programConsoleOptions(kPictures));
  ASSERT_NO_THROW(machine.console.loadScreenImage(GetParam()));
  const Picture picture = readPictureFile(kPictures / GetParam());
  const auto& memory = machine.console.page().memory;
  // The length comes from picture.cells, so memory beyond the picture is not compared.
  EXPECT_TRUE(std::equal(picture.cells.begin(), picture.cells.end(), memory.begin()));
}

// The names as the game spells them.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureLoads, ::testing::ValuesIn(testing::kGamePictures),
                         [](const auto& instance) { return testing::pictureTestName(instance.param); });

TEST(Pictures, NamesMatchRegardlessOfCase) {
  testing::FakeMachine machine(programConsoleOptions(kPictures));
  EXPECT_NO_THROW(machine.console.loadScreenImage("WIN1.BSV"));
  EXPECT_NO_THROW(machine.console.loadScreenImage("Kalbosh.qz2"));
}

}  // namespace
}  // namespace kalbosh
