// The README's screenshots are what the scripts in screenshots/ make of the game as it is now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

// Each script runs with its png line pointed into a temporary folder, so the kept picture is only
// read, and the two are compared after decoding: a PNG packed differently but showing the same
// pixels still passes.
TEST(Screenshots, TheScriptsMakeThePicturesInTheReadme) {
  const fs::path folder = fs::path(KALBOSH_SOURCE_DIR) / "screenshots";
  testing::TempDir dir;
  for (const char* name : {"title", "board", "win"}) {
    SCOPED_TRACE(name);
    const std::string script = testing::readFile(folder / (std::string(name) + ".script"));
    // Ensures that the replacement below has a line to match; a script without one would leave no
    // new picture to decode.
    ASSERT_NE(script.find("png " + std::string(name) + ".png\n"), std::string::npos);
    const fs::path shot = dir / (std::string(name) + ".png");
    // The unnamed stream closes at the end of this statement, so the script is wholly on disk
    // before the runner opens it.
    std::ofstream(dir / "shot.script")
        << std::regex_replace(script, std::regex("^png .*$", std::regex::multiline), "png " + shot.string());
    const testing::CommandOutcome run =
        testing::runIn(KALBOSH_PICTURE_DIR,
                       testing::quoted(KALBOSH_HEADLESS_BIN) + " " + testing::quoted(dir / "shot.script"));
    ASSERT_EQ(run.status, 0) << run.out;
    const testing::DecodedPng made = testing::decodePng(shot);
    const testing::DecodedPng kept = testing::decodePng(folder / (std::string(name) + ".png"));
    ASSERT_EQ(made.error, "");
    ASSERT_EQ(kept.error, "");
    // Joined into one truth value, so a mismatch prints the hint and not two whole pixel buffers.
    EXPECT_TRUE(made.width == kept.width && made.height == kept.height && made.rgb == kept.rgb)
        << "screenshots/" << name << ".png is out of date: run screenshots/make.sh";
  }
}

}  // namespace
}  // namespace kalbosh
