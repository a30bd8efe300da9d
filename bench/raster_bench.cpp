// How fast the page becomes pixels: a whole page, the updates a canvas asks for (nothing new,
// one letter typed, a blink phase, the win prompt's palette flicker), and a PNG screenshot.
//   build/bench/raster_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "console/page.h"
#include "platform/comfort/comfort_view.h"
#include "platform/raster/page_raster.h"
#include "platform/raster/screen_png.h"

namespace {

using namespace kalbosh;

// A busy page: every cell a random glyph in random colours, no blinking.
struct BusyPage {
  std::vector<std::uint8_t> page = std::vector<std::uint8_t>(kPageBytes);
  ScreenView view;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kRasterBytes);
  BusyPage() {
    std::mt19937 random(437);
    for (std::size_t i = 0; i < kPageBytes; i += 2) {
      page[i] = static_cast<std::uint8_t>(random());
      page[i + 1] = static_cast<std::uint8_t>(random() & 0x7F);
    }
    view.page = page.data();
    view.palette = kDefaultPalette;
  }
};

void BM_RenderWholePage(benchmark::State& state) {
  BusyPage p;
  for (auto _ : state) {
    renderPage(p.view, p.pixels.data());
    benchmark::DoNotOptimize(p.pixels.data());
  }
}
BENCHMARK(BM_RenderWholePage)->Unit(benchmark::kMicrosecond);

void BM_UpdateNothingChanged(benchmark::State& state) {
  BusyPage p;
  PageRaster raster;
  raster.update(p.view, p.pixels.data());
  for (auto _ : state) benchmark::DoNotOptimize(raster.update(p.view, p.pixels.data()));
}
BENCHMARK(BM_UpdateNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_UpdateOneLetter(benchmark::State& state) {
  BusyPage p;
  PageRaster raster;
  raster.update(p.view, p.pixels.data());
  std::uint8_t letter = 'A';
  for (auto _ : state) {
    p.page[cellOffset(23, 41)] = letter = letter == 'A' ? 'B' : 'A';
    benchmark::DoNotOptimize(raster.update(p.view, p.pixels.data()));
  }
}
BENCHMARK(BM_UpdateOneLetter)->Unit(benchmark::kMicrosecond);

void BM_UpdateBlinkPhase(benchmark::State& state) {
  BusyPage p;
  for (int c = 28; c <= 51; ++c) p.page[cellOffset(18, c) + 1] = 0x9E;  // a blinking prompt
  PageRaster raster;
  raster.update(p.view, p.pixels.data());
  for (auto _ : state) {
    p.view.blinkVisible = !p.view.blinkVisible;
    benchmark::DoNotOptimize(raster.update(p.view, p.pixels.data()));
  }
}
BENCHMARK(BM_UpdateBlinkPhase)->Unit(benchmark::kMicrosecond);

void BM_UpdatePaletteFlicker(benchmark::State& state) {
  BusyPage p;
  PageRaster raster;
  raster.update(p.view, p.pixels.data());
  for (auto _ : state) {
    p.view.palette[0] = p.view.palette[0] == 0 ? 4 : 0;  // the win prompt's black to red
    benchmark::DoNotOptimize(raster.update(p.view, p.pixels.data()));
  }
}
BENCHMARK(BM_UpdatePaletteFlicker)->Unit(benchmark::kMicrosecond);

// The same flicker, one frame apart, through the comfort options: 1 reduced flashing, 2 contrast
// colours, 3 both. With reduced flashing most frames are held and cost only the comparison.
void BM_UpdatePaletteFlickerWithComfort(benchmark::State& state) {
  BusyPage p;
  ComfortView comfort({(state.range(0) & 1) != 0, (state.range(0) & 2) != 0});
  PageRaster raster;
  Cycles now = 0;
  raster.update(comfort.show(p.view, now), p.pixels.data());
  for (auto _ : state) {
    p.view.palette[0] = p.view.palette[0] == 0 ? 4 : 0;
    now += kFrameCycles;
    benchmark::DoNotOptimize(raster.update(comfort.show(p.view, now), p.pixels.data()));
  }
}
BENCHMARK(BM_UpdatePaletteFlickerWithComfort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ScreenPng(benchmark::State& state) {
  BusyPage p;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = screenPng(p.view).size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ScreenPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
