/*
 * Checks the banner's text and colours against tables written out by hand. Each line is turned
 * from code page 437 bytes into UTF-8 so that it can be compared with a readable picture. Line
 * numbers run from 1 while the tables start at 0, hence the n - 1 throughout.
 */
#include "game/win_banner.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace kalbosh {
namespace {

// How the banner looks, trailing blanks left out.
const char* const kLook[kWinBannerLines] = {
    "    ▄██▄   ▄██▄  ▄█▄  ▄██▄   ▄██▄ ▄██▄   ▄██▄ ▄█████████▄ ▄████████▄  ▄███▄",
    "    ████   ████ █████ █████▄ ████ █████▄ ████ ████    ▀▀▀ ███▀   ▀███ █████",
    "    ████   ████ █████ ███████████ ███████████ ████▄▄▄▄▄   ███▄   ▄███ █████",
    "    ████▄█▄████ █████ ████▀██████ ████▀██████ ████▀▀▀▀▀   █████████▀  █████",
    "    ███████████ █████ ████  ▀████ ████  ▀████ ████    ▄▄▄ ████ ▀████▄  ▀▀▀",
    "     ▀██▀ ▀██▀   ▀█▀  ▀██▀   ▀██▀ ▀██▀   ▀██▀ ▀█████████▀ ▀██▀   ▀██▀  ███",
};

TEST(WinBanner, LinesSpellWinnerInBlockCharacters) {
  // These lengths count the trailing blanks, which the picture comparison drops and so cannot
  // check.
  const std::size_t lengths[kWinBannerLines] = {80, 77, 77, 77, 76, 76};
  for (int n = 1; n <= kWinBannerLines; ++n) {
    const Text& line = winBannerLine(n);
    EXPECT_EQ(line.size(), lengths[n - 1]) << "line " << n;
    std::string look;
    for (char c : line) appendGlyphUtf8(look, static_cast<std::uint8_t>(c));
    while (!look.empty() && look.back() == ' ') look.pop_back();
    EXPECT_EQ(look, kLook[n - 1]) << "line " << n;
    for (char c : line) {
      auto code = static_cast<std::uint8_t>(c);
      // Blank, full block, lower half and upper half. This looks at the raw bytes, so it covers
      // the trailing cells too.
      EXPECT_TRUE(code == 32 || code == 219 || code == 220 || code == 223) << "line " << n;
    }
  }
}

TEST(WinBanner, TwoLinesEachOfYellowLightGreenAndLightCyan) {
  const int colours[kWinBannerLines] = {14, 14, 10, 10, 11, 11};
  for (int n = 1; n <= kWinBannerLines; ++n) EXPECT_EQ(winBannerColour(n), colours[n - 1]) << "line " << n;
}

}  // namespace
}  // namespace kalbosh
