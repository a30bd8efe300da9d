// The terminal with the comfort options, read back cell by cell from what the renderer sends in
// 24-bit colour: the marks in the contrast colours, and the winner's prompt with reduced flashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/page.h"
#include "hosts/terminal/screen_renderer.h"
#include "platform/comfort/comfort_view.h"
#include "platform/comfort/shown_colours.h"
#include "tests/support/colour_vision.h"
#include "tests/support/flash_count.h"
#include "tests/support/virtual_terminal.h"
#include "tests/support/won_game.h"

namespace kalbosh::testing {
namespace {

// Three letter boxes' middles, bright white on green, brown and light grey: the three marks.
std::array<std::uint8_t, kPageBytes> markRow() {
  std::array<std::uint8_t, kPageBytes> page{};
  for (std::size_t i = 0; i < kPageBytes; i += 2) page[i + 1] = 0x18;  // the board's 8 on 1
  const std::uint8_t attrs[3] = {0x2F, 0x6F, 0x7F};
  for (int m = 0; m < 3; ++m) {
    const std::size_t at = cellOffset(4, 28 + 5 * m);
    page[at] = 'S';
    page[at + 1] = attrs[m];
  }
  return page;
}

std::array<std::uint32_t, 3> shownMarks(const ScreenView& view) {
  FrontBuffer front;
  VirtualTerminal screen(kRows, kColumns);
  screen.feed(renderFrame(front, view, ColourStrategy::trueColour, {}));
  EXPECT_TRUE(screen.unknown().empty()) << screen.unknown().front();
  return {screen.cell(3, 27).bg, screen.cell(3, 32).bg, screen.cell(3, 37).bg};
}

TEST(TerminalContrastColours, TheMarksCellsStayApartForEveryVision) {
  const auto page = markRow();
  ScreenView view;
  view.page = page.data();
  view.palette = kDefaultPalette;
  const auto pc = shownMarks(view);
  EXPECT_EQ(pc, (std::array<std::uint32_t, 3>{0x00AA00, 0xAA5500, 0xAAAAAA}));
  ComfortView comfort({false, true});
  const auto shown = shownMarks(comfort.show(view, 0));
  for (Vision v : kVisions) {
    EXPECT_GE(difference(shown[0], shown[1], v), 30) << visionName(v);
    EXPECT_GE(difference(shown[0], shown[2], v), 30) << visionName(v);
    EXPECT_GE(difference(shown[1], shown[2], v), 30) << visionName(v);
  }
  // The terminal's own palette, where it is set, takes the same colours.
  const std::string seq = paletteSequence(ColourStrategy::indexedPalette, 2, 2, &contrastColours());
  char expected[32];
  std::snprintf(expected, sizeof expected, "rgb:%02x/%02x/%02x", shown[0] >> 16, (shown[0] >> 8) & 255,
                shown[0] & 255);
  EXPECT_NE(seq.find(expected), std::string::npos) << seq;
}

// Each frame of a won game through the renderer into the small terminal; each cell counts with
// its background, which is most of what it shows.
struct TerminalSamples : Display {
  ComfortView comfort;
  FrontBuffer front;
  VirtualTerminal screen{kRows, kColumns};
  std::vector<FrameSample> samples;
  explicit TerminalSamples(ComfortOptions options) : comfort(options) {}
  void present(const ScreenView& view, Cycles now) override {
    screen.feed(renderFrame(front, comfort.show(view, now), ColourStrategy::trueColour, {}));
    if (now > 16 * kPitHz) throw EnoughFrames{};
    if (now < static_cast<Cycles>(kWinningGuessSeconds * kPitHz)) return;
    std::vector<std::uint8_t> rgb;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const std::uint32_t bg = screen.cell(r, c).bg;
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(bg >> 16), static_cast<std::uint8_t>(bg >> 8),
                               static_cast<std::uint8_t>(bg)});
      }
    samples.push_back(sampleFrame(static_cast<double>(now) / kPitHz, rgb.data(), rgb.size() / 3));
  }
  void handBack(const ScreenView&) override {}
};

TEST(TerminalReducedFlashing, TheWinnersPromptFlashesAtMostThreeTimesASecond) {
  TerminalSamples pc({}), reduced({true, false});
  playWonGame(pc, KALBOSH_PICTURE_DIR);
  playWonGame(reduced, KALBOSH_PICTURE_DIR);
  EXPECT_TRUE(pc.screen.unknown().empty());
  EXPECT_TRUE(reduced.screen.unknown().empty());
  const int pcWorst = worstSecondFlashes(pc.samples), reducedWorst = worstSecondFlashes(reduced.samples);
  std::printf("terminal cells, worst second: %d flashes as on the PC, %d with reduced flashing\n", pcWorst,
              reducedWorst);
  EXPECT_GE(pcWorst, 10);
  EXPECT_LE(reducedWorst, 3);
}

}  // namespace
}  // namespace kalbosh::testing
