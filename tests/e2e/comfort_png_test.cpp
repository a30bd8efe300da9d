// The headless runner's screenshots with the comfort options: what a player with them would see.
// The screens, attributes, palettes and tones the runner prints stay the console's own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/ega_palette.h"
#include "tests/support/colour_vision.h"
#include "tests/support/png_decode.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh::testing {
namespace {

namespace fs = std::filesystem;

struct RunOutput {
  int status = -1;
  std::string out;
};

RunOutput headless(const fs::path& dir, const std::string& options, const std::string& script) {
  std::ofstream(dir / "run.script") << script;
  const CommandOutcome run =
      runIn(dir, quoted(KALBOSH_HEADLESS_BIN) + " --pictures " + quoted(KALBOSH_PICTURE_DIR) + " " + options +
                     " " + quoted(dir / "run.script") + " 2>&1");
  return {run.status, run.out};
}

std::uint32_t pixel(const DecodedPng& png, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y * png.width + x) * 3;
  return std::uint32_t{png.rgb[at]} << 16 | std::uint32_t{png.rgb[at + 1]} << 8 | png.rgb[at + 2];
}

// The background of the letter box of guess position p on the first board row: the blank
// beside the letter, in the middle of its cell.
std::uint32_t boxColour(const DecodedPng& png, int p) { return pixel(png, (23 + 5 * p) * 9 + 4, 3 * 16 + 8); }

// STAIR against SHIRT: right place, wrong place, not in word, wrong place, wrong place.
const std::string kStairRow = "clock 12:00:00.50\nidle\nkey Enter\nidle\ntype stair\nkey Enter\nidle\n";

struct Marks {
  std::uint32_t right, wrong, absent;
};

Marks marksOf(const DecodedPng& png) {
  EXPECT_EQ(boxColour(png, 2), boxColour(png, 4));
  EXPECT_EQ(boxColour(png, 2), boxColour(png, 5));
  return {boxColour(png, 1), boxColour(png, 2), boxColour(png, 3)};
}

double closestPair(const Marks& m, Vision v) {
  return std::min(
      {difference(m.right, m.wrong, v), difference(m.right, m.absent, v), difference(m.wrong, m.absent, v)});
}

TEST(ColourVision, Ciede2000GivesSharmasPublishedDifferences) {
  struct Pair {
    Lab x, y;
    double expected;
  };
  // From the test data of Sharma, Wu and Dalal (2005), to four places.
  const Pair pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
      {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(ciede2000(p.x, p.y), p.expected, 5e-5);
    EXPECT_NEAR(ciede2000(p.y, p.x), p.expected, 5e-5);
  }
}

TEST(ColourVision, TheSimulationsLeaveGreyAndTellRedFromGreenOnlyInNormalVision) {
  for (Vision v : kVisions) EXPECT_EQ(simulate(0x808080, v), 0x808080u) << visionName(v);
  EXPECT_GT(difference(0xAA0000, 0x00AA00, Vision::normal), 50);
  EXPECT_LT(difference(0xCC3300, 0x668800, Vision::deuteranopia),
            difference(0xCC3300, 0x668800, Vision::normal));
}

TEST(ContrastColours, TheMarksStayFarApartForEveryVisionAndTheRestStaysThePcs) {
  TempDir dir;
  const RunOutput pc = headless(dir.path(), "", kStairRow + "png pc.png\npalette\n");
  const RunOutput contrast =
      headless(dir.path(), "--contrast-colours", kStairRow + "png contrast.png\npalette\n");
  ASSERT_EQ(pc.status, 0) << pc.out;
  ASSERT_EQ(contrast.status, 0) << contrast.out;
  EXPECT_EQ(pc.out, contrast.out) << "the console's palette is the same";
  const DecodedPng a = decodePng(dir / "pc.png"), b = decodePng(dir / "contrast.png");
  ASSERT_TRUE(a.error.empty()) << a.error;
  ASSERT_TRUE(b.error.empty()) << b.error;
  ASSERT_EQ(a.rgb.size(), b.rgb.size());

  // By default, exactly the PC's green, brown and light grey, which deuteranopia confuses.
  const Marks pcMarks = marksOf(a);
  EXPECT_EQ(pcMarks.right, egaRgb(2));
  EXPECT_EQ(pcMarks.wrong, egaRgb(20));
  EXPECT_EQ(pcMarks.absent, egaRgb(7));
  EXPECT_LT(closestPair(pcMarks, Vision::deuteranopia), 30);

  const Marks shown = marksOf(b);
  for (Vision v : kVisions) {
    EXPECT_GE(closestPair(shown, v), 30) << visionName(v);
    std::printf("%s: the closest marks are %.1f apart (PC colours: %.1f)\n", visionName(v).c_str(),
                closestPair(shown, v), closestPair(pcMarks, v));
  }
  // Everything in another colour than the two changed marks looks as on the PC.
  std::size_t changed = 0, elsewhere = 0;
  for (std::size_t i = 0; i < a.rgb.size() / 3; ++i) {
    const std::uint32_t was = pixel(a, static_cast<int>(i % static_cast<std::size_t>(a.width)),
                                    static_cast<int>(i / static_cast<std::size_t>(a.width)));
    const std::uint32_t now = pixel(b, static_cast<int>(i % static_cast<std::size_t>(b.width)),
                                    static_cast<int>(i / static_cast<std::size_t>(b.width)));
    if (was == now) continue;
    ++changed;
    if (was != egaRgb(2) && was != egaRgb(20)) ++elsewhere;
  }
  EXPECT_GT(changed, 0u);
  EXPECT_EQ(elsewhere, 0u);
}

// Ten shots 7 ms apart at the flickering prompt.
std::string promptShots() {
  std::string s = "clock 12:00:00.50\nidle\nkey Enter\nidle\ntype shirt\nkey Enter\nidle\nwait 500\n";
  for (int i = 0; i < 10; ++i) s += "wait 7\npng shot" + std::to_string(i) + ".png\npalette\n";
  return s;
}

int changesBetweenShots(const fs::path& dir) {
  int changes = 0;
  std::vector<std::uint8_t> before;
  for (int i = 0; i < 10; ++i) {
    const DecodedPng png = decodePng(dir / ("shot" + std::to_string(i) + ".png"));
    EXPECT_TRUE(png.error.empty()) << png.error;
    if (i > 0 && png.rgb != before) ++changes;
    before = png.rgb;
  }
  return changes;
}

TEST(ReducedFlashingShots, ThePromptIsShownHeldWhileTheConsoleFlickersOn) {
  TempDir pcDir, reducedDir;
  const RunOutput pc = headless(pcDir.path(), "", promptShots());
  const RunOutput reduced = headless(reducedDir.path(), "--reduced-flashing", promptShots());
  ASSERT_EQ(pc.status, 0) << pc.out;
  ASSERT_EQ(reduced.status, 0) << reduced.out;
  // The console flickers alike in both runs: entry 0 black and red in turn.
  EXPECT_EQ(pc.out, reduced.out);
  std::set<std::string> entry0;
  for (std::size_t at = 0; (at = pc.out.find("palette ", at)) != std::string::npos; ++at)
    entry0.insert(pc.out.substr(at + 8, pc.out.find(' ', at + 8) - at - 8));
  EXPECT_EQ(entry0, (std::set<std::string>{"0", "4"}));
  // What is shown: the PC's flicker, or one change at most within a third of a second.
  EXPECT_GE(changesBetweenShots(pcDir.path()), 3);
  EXPECT_LE(changesBetweenShots(reducedDir.path()), 1);
}

}  // namespace
}  // namespace kalbosh::testing
