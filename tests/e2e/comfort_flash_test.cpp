// Reduced flashing, measured on what the screen shows: a won game played to its prompt, every
// frame the console presents drawn as the canvas and a PNG draw it, and the flashes counted.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/comfort/comfort_view.h"
#include "platform/raster/page_raster.h"
#include "tests/support/flash_count.h"
#include "tests/support/won_game.h"

namespace kalbosh::testing {
namespace {

// Draws every frame through the comfort options and sums it up, until machine time `until`.
struct SampledDisplay : Display {
  ComfortView comfort;
  Cycles from = 0, until = 0;
  std::vector<FrameSample> samples;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kRasterBytes);
  explicit SampledDisplay(ComfortOptions options) : comfort(options) {}
  void present(const ScreenView& view, Cycles now) override {
    const ScreenView shown = comfort.show(view, now);
    if (now < from) return;
    if (now > until) throw EnoughFrames{};
    renderPage(shown, rgba.data());
    // Every third pixel of every fourth row is plenty for the mean over the screen.
    std::vector<std::uint8_t> rgb;
    for (std::ptrdiff_t y = 0; y < kRasterHeight; y += 4)
      for (std::ptrdiff_t x = 0; x < kRasterWidth; x += 3)
        rgb.insert(rgb.end(), rgba.begin() + (y * kRasterWidth + x) * 4,
                   rgba.begin() + (y * kRasterWidth + x) * 4 + 3);
    samples.push_back(sampleFrame(static_cast<double>(now) / kPitHz, rgb.data(), rgb.size() / 3));
  }
  void handBack(const ScreenView&) override {}
};

// The frames from the winning guess to a few seconds into the prompt's flicker.
std::vector<FrameSample> wonGameFrames(ComfortOptions options) {
  SampledDisplay display(options);
  display.from = static_cast<Cycles>(kWinningGuessSeconds * kPitHz);
  display.until = 16 * kPitHz;
  playWonGame(display, KALBOSH_PICTURE_DIR);
  return display.samples;
}

struct FlashCase {
  const char* name;
  ComfortOptions options;
};

class ReducedFlashing : public ::testing::TestWithParam<FlashCase> {};

TEST_P(ReducedFlashing, WorstSecondOfAWonGame) {
  const FlashCase& c = GetParam();
  const std::vector<FrameSample> frames = wonGameFrames(c.options);
  ASSERT_GT(frames.size(), 900u);  // about 70 frames a second for 15 s
  const int worst = worstSecondFlashes(frames);
  if (c.options.reducedFlashing) {
    EXPECT_LE(worst, 3) << c.name;
  } else {
    // The prompt's black-and-red flicker, about 23 times a second, as the PC shows it.
    EXPECT_GE(worst, 10) << c.name;
  }
  std::printf("%s: %d flashes in the worst second\n", c.name, worst);
}

INSTANTIATE_TEST_SUITE_P(Options, ReducedFlashing,
                         ::testing::Values(FlashCase{"PcLook", {}},
                                           FlashCase{"ContrastColours", {false, true}},
                                           FlashCase{"ReducedFlashing", {true, false}},
                                           FlashCase{"Both", {true, true}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace kalbosh::testing
