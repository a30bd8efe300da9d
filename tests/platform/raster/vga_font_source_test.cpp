// The glyph table the build uses is the one the font tool makes from the font package.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

const fs::path kFont = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf";

TEST(VgaFontSource, IsWhatTheToolMakesFromPxIbmVga9) {
  // Without the interpreter or the font the comparison cannot be made, so the test is skipped
  // rather than failed.
  if (std::string(KALBOSH_FONT_PYTHON).empty() || !fs::exists(kFont))
    GTEST_SKIP() << "needs fonts-pc and python3-fonttools (scripts/install-deps.sh installs them)";
  testing::TempDir dir;
  const fs::path source = KALBOSH_SOURCE_DIR;
  // The table is written to the temporary directory, leaving the one in assets untouched; 2>&1
  // brings the tool's error messages into run.out for the assertion below.
  const testing::CommandOutcome run = testing::runIn(
      dir.path(), testing::quoted(KALBOSH_FONT_PYTHON) + " " +
                      testing::quoted(source / "scripts" / "make_vga_font.py") + " " +
                      testing::quoted(kFont) + " " + testing::quoted(dir / "font.txt") + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  // Compares the whole contents, so even a difference in spacing or line ends fails.
  EXPECT_TRUE(testing::readFile(dir / "font.txt") == testing::readFile(source / "assets" / "vga_font.txt"))
      << "assets/vga_font.txt differs from what scripts/make_vga_font.py makes";
}

}  // namespace
}  // namespace kalbosh
