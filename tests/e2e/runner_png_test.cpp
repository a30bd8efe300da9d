// Screenshots from kalbosh-headless: a script's `png FILE` writes the page as the screen shows
// it at that moment of machine time, palette and blink phase included.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/ega_palette.h"
#include "platform/raster/page_raster.h"
#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::quoted;

// The runner's output for a script, the way a player would run it.
std::vector<std::string> runHeadless(const fs::path& dir, const std::string& script, int& status) {
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the runner opens it.
  std::ofstream(dir / "shot.script") << script;
  // The runner starts inside the picture folder, which is why the tests give absolute paths for
  // their shots. Standard error is merged into the output, so a failure message arrives among the
  // returned lines.
  const testing::CommandOutcome run = testing::runIn(
      KALBOSH_PICTURE_DIR, quoted(KALBOSH_HEADLESS_BIN) + " " + quoted(dir / "shot.script") + " 2>&1");
  status = run.status;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The state the `screen`, `attrs` and `palette` lines after line `from` print.
struct PrintedState {
  // Two bytes a cell: the character at (row * kColumns + column) * 2, its attribute in the byte
  // after.
  std::vector<std::uint8_t> page = std::vector<std::uint8_t>(kPageBytes, 0);
  std::array<std::uint8_t, 16> palette{};
};

// Decodes UTF-8 by lead byte, so that columns count characters and not bytes. ╔ is E2 95 94: the
// lead gives n = 3 and the bits 2, and the next two bytes add six bits each, making 0x95 and then
// 0x2554. Expects whole sequences, since the bytes after a lead are read unchecked.
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Stops at the first palette line, so a script must print screen and attrs before palette. Passing
// the line after one palette as `from` reads the next group.
PrintedState stateAfter(const std::vector<std::string>& lines, std::size_t from) {
  PrintedState state;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == "screen") {
      for (std::size_t r = 0; r < kRows; ++r) {
        const std::vector<char32_t> row = codePoints(lines[i + 1 + r]);
        EXPECT_EQ(row.size(), 80u);
        // A short row has already failed the check above; the second bound keeps the loop inside
        // it, and the cells left over stay 0.
        for (std::size_t c = 0; c < kColumns && c < row.size(); ++c)
          state.page[(r * kColumns + c) * 2] = cp437FromCodePoint(row[c]).value_or(0);
      }
    } else if (lines[i] == "attrs") {
      // Each cell is two hex digits with nothing between them, so column 3 is read from characters
      // 6 and 7.
      for (std::size_t r = 0; r < kRows; ++r)
        for (std::size_t c = 0; c < kColumns; ++c)
          state.page[(r * kColumns + c) * 2 + 1] =
              static_cast<std::uint8_t>(std::stoi(lines[i + 1 + r].substr(c * 2, 2), nullptr, 16));
    } else if (lines[i].rfind("palette ", 0) == 0) {
      std::istringstream in(lines[i].substr(8));
      for (auto& entry : state.palette) {
        // Read through an int, because extracting into a uint8_t would take one character and not
        // a number.
        int v = 0;
        in >> v;
        entry = static_cast<std::uint8_t>(v);
      }
      return state;
    }
  }
  ADD_FAILURE() << "no screen, attrs and palette after line " << from;
  return state;
}

// Builds the expected picture from the printed state alone; `blinkVisible` picks the phase, which
// the printed lines do not tell.
std::vector<std::uint8_t> rasterOf(const PrintedState& state, bool blinkVisible) {
  ScreenView view;
  view.page = state.page.data();
  view.palette = state.palette;
  view.blinkVisible = blinkVisible;
  std::vector<std::uint8_t> rgba(kRasterBytes);
  renderPage(view, rgba.data());
  return testing::rgbOf(rgba.data(), std::size_t{kRasterWidth} * kRasterHeight);
}

// Three bytes a pixel, rows without padding: (8, 1) in a picture 720 wide starts at byte 2184.
// There is no bounds check, so callers first assert that decoding gave no error.
Rgb pixel(const testing::DecodedPng& png, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y * png.width + x) * 3;
  return {png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]};
}

TEST(RunnerPng, TheTitleAsTheScreenShowsIt) {
  testing::TempDir dir;
  int status = -1;
  const auto lines = runHeadless(
      dir.path(), "idle\npng " + (dir / "title.png").string() + "\nscreen\nattrs\npalette\n", status);
  ASSERT_EQ(status, 0);
  const testing::DecodedPng png = testing::decodePng(dir / "title.png");
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.width, 720);
  ASSERT_EQ(png.height, 400);
  const PrintedState state = stateAfter(lines, 0);
  EXPECT_TRUE(png.rgb == rasterOf(state, true));

  // The frame's corner ╔ at row 1, column 1: its lines run out through the cell's right edge,
  // and the blue inside of the frame shows at row 2, column 2.
  EXPECT_EQ(state.page[0], 0xC9);
  // The low four bits of the attribute choose the palette entry of the foreground.
  const Rgb line = displayColourRgb(state.palette[state.page[1] & 15]);
  const Rgb blue{0, 0, 170};
  int rowsReachingRightEdge = 0;
  // Cells are 9 by 16 pixels, so x = 8 is the last column of the corner's cell and x = 9 the first
  // of its neighbour.
  for (int y = 0; y < 16; ++y) rowsReachingRightEdge += pixel(png, 8, y) == line && pixel(png, 9, y) == line;
  EXPECT_EQ(rowsReachingRightEdge, 2) << "the two lines of ═ into the next cell";
  for (int y = 16; y < 32; ++y)
    for (int x = 9; x < 18; ++x) ASSERT_EQ(pixel(png, x, y), blue) << x << "," << y;
}

TEST(RunnerPng, BlinkPhaseOfThatMoment) {
  // The FAQ prompt blinks; blinking text shows for 16 frames (about 229 ms), then hides for 16.
  // At 1000 ms the text shows, at 1350 ms it is hidden.
  testing::TempDir dir;
  int status = -1;
  const std::string shown = (dir / "shown.png").string(), hidden = (dir / "hidden.png").string();
  // In phases of 229 ms counted from zero, 1000 ms falls in the fifth (916 to 1145), which shows,
  // and 1350 ms in the sixth (1145 to 1374), which hides. No wait separates a shot from its
  // printed state.
  const auto lines =
      runHeadless(dir.path(),
                  "key F1\nwait 1000\npng " + shown + "\nscreen\nattrs\npalette\nwait 350\npng " + hidden +
                      "\nscreen\nattrs\npalette\n",
                  status);
  ASSERT_EQ(status, 0);
  std::size_t second = 0;
  // Finds the line after the first palette, where the second group starts; `n` advances on palette
  // lines only.
  for (std::size_t i = 0, n = 0; i < lines.size(); ++i)
    if (lines[i].rfind("palette ", 0) == 0 && n++ == 0) second = i + 1;
  const PrintedState atShown = stateAfter(lines, 0), atHidden = stateAfter(lines, second);
  bool anyBlinking = false;
  // Bit 7 of an attribute means blinking. Without such a cell both phases would render alike and
  // the comparisons below would prove nothing about the phase.
  for (std::size_t i = 1; i < kPageBytes; i += 2) anyBlinking = anyBlinking || (atShown.page[i] & 0x80);
  ASSERT_TRUE(anyBlinking) << "the FAQ should be up, with its blinking prompt";

  const testing::DecodedPng a = testing::decodePng(shown), b = testing::decodePng(hidden);
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  EXPECT_TRUE(a.rgb == rasterOf(atShown, true));
  EXPECT_TRUE(b.rgb == rasterOf(atHidden, false));
  EXPECT_FALSE(a.rgb == b.rgb);
}

TEST(RunnerPng, TheWinPromptsRedFlickerShowsInTheShotsTakenWhileEntryZeroIsRed) {
  // With the clock held at 12:00:00.50 the first secret word is SHIRT.
  testing::TempDir dir;
  std::string script = "clock 12:00:00.50\nkey Enter\nidle\ntype shirt\nkey Enter\nidle\n";
  constexpr int kShots = 12;
  for (int i = 0; i < kShots; ++i)
    script +=
        "wait 7\npng " + (dir / ("win" + std::to_string(i) + ".png")).string() + "\nscreen\nattrs\npalette\n";
  int status = -1;
  const auto lines = runHeadless(dir.path(), script, status);
  ASSERT_EQ(status, 0);
  // Shot i's state starts at starts[i]. The line after the last palette is pushed too, hence one
  // entry more than there are shots.
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("palette ", 0) == 0) starts.push_back(i + 1);
  ASSERT_EQ(starts.size(), kShots + 1u);
  int red = 0;
  for (int i = 0; i < kShots; ++i) {
    const PrintedState state = stateAfter(lines, starts[static_cast<std::size_t>(i)]);
    const testing::DecodedPng png = testing::decodePng(dir / ("win" + std::to_string(i) + ".png"));
    ASSERT_EQ(png.error, "");
    // The prompt blinks too; the shot shows one of its two phases.
    EXPECT_TRUE(png.rgb == rasterOf(state, true) || png.rgb == rasterOf(state, false)) << "shot " << i;
    if (state.palette[0] == 4) {
      ++red;
      EXPECT_EQ(pixel(png, 0, 0), (Rgb{170, 0, 0})) << "the banner's black shows red, shot " << i;
    }
  }
  // Both bounds matter: the shots must catch entry zero red at least once and not red at least
  // once, or a constant colour would pass.
  EXPECT_GT(red, 0);
  EXPECT_LT(red, kShots);
}

// The folder "no" is never created, so the shot cannot be opened for writing; the message is
// looked for in the last line of the merged output.
TEST(RunnerPng, AFileThatCannotBeWrittenFailsTheRunWithItsName) {
  testing::TempDir dir;
  int status = -1;
  const auto lines =
      runHeadless(dir.path(), "idle\npng " + (dir / "no" / "such.png").string() + "\n", status);
  EXPECT_EQ(status, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("such.png"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace kalbosh
