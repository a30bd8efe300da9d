// The default error report in a headless run: it is on the console, so it waits for a key that
// the script sends.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/memory_image_file.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::block;
using testing::plainLines;

bool shows(const std::vector<std::string>& screen, std::string_view text) {
  return std::any_of(screen.begin(), screen.end(),
                     [&](const std::string& r) { return r.find(text) != std::string::npos; });
}

TEST(RunnerErrorReport, AMissingWinPictureEndsThroughTheReportAfterAKey) {
  testing::TempDir dir;
  for (const char* name :
       {"KALBOSH.QZ1", "kalbosh.QZ2", "win2.bsv", "win3.bsv", "win4.bsv", "win5.bsv", "win6.bsv"})
    testing::writeMemoryImage(dir / name, {0xFD, 0xB800, 0, 4000}, testing::uniformCells(2000, 'P', 0x1F));
  // At this held time of day the first game's secret word is SHIRT.
  const auto r = testing::runScript(
      "clock 12:00:00.50\n"
      "idle\n"
      "key Enter\n"
      "idle\n"
      "type shirt\n"
      "key Enter\n"
      "wait 20000\n"
      "screen\n"
      "key k\n"
      "wait 1000\n"
      "screen\n",
      dir.path());
  const auto waiting = block(r, "screen", 0);
  EXPECT_TRUE(shows(waiting, "File not found"));
  EXPECT_TRUE(shows(waiting, "Hit any key to return to system"));
  EXPECT_FALSE(shows(waiting, "Missing file!"));
  EXPECT_EQ(plainLines(r), std::vector<std::string>{"ended"});
  ASSERT_EQ(r.lines.size(), 26 + 1 + 26u);
  EXPECT_EQ(r.lines[26], "ended") << "the report ends the program only at the script's key";
  const auto after = block(r, "screen", 1);
  EXPECT_TRUE(shows(after, "Hit any key to return to system"));
}

}  // namespace
}  // namespace kalbosh
