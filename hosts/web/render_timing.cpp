// For the benchmark: how long the canvas's rasteriser takes over a whole busy page here, in the
// browser's WASM. Called from the page as Module._kalbosh_full_render_ms(times).

#include <emscripten.h>

#include <array>
#include <vector>

#include "console/page.h"
#include "platform/comfort/comfort_view.h"
#include "platform/raster/page_raster.h"

extern "C" EMSCRIPTEN_KEEPALIVE double kalbosh_full_render_ms(int times) {
  std::array<std::uint8_t, kalbosh::kPageBytes> page{};
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = static_cast<std::uint8_t>(33 + (i / 2) % 190);  // a different glyph in most cells
    page[i + 1] = static_cast<std::uint8_t>(1 + (i / 2) % 127);
  }
  kalbosh::ScreenView view;
  view.page = page.data();
  view.palette = kalbosh::kDefaultPalette;
  std::vector<std::uint8_t> rgba(kalbosh::kRasterBytes);
  const double start = emscripten_get_now();
  for (int n = 0; n < times; ++n) {
    view.blinkVisible = n % 2 == 0;  // defeats nothing: renderPage draws every cell anyway
    kalbosh::renderPage(view, rgba.data());
  }
  return (emscripten_get_now() - start) / times;
}

// For the benchmark: one frame of the win prompt's flicker (entry 0 black, then red, over a busy
// page) as the canvas gets it, through the comfort options (bit 1 reduced flashing, bit 2
// contrast colours) and the update that redraws what changed. Module._kalbosh_flicker_frame_ms.
extern "C" EMSCRIPTEN_KEEPALIVE double kalbosh_flicker_frame_ms(int times, int comfort) {
  std::array<std::uint8_t, kalbosh::kPageBytes> page{};
  for (std::size_t i = 0; i < page.size(); i += 2) {
    page[i] = static_cast<std::uint8_t>(33 + (i / 2) % 190);
    page[i + 1] = static_cast<std::uint8_t>((i / 2) % 16);  // black backgrounds, as on the prompt
  }
  kalbosh::ScreenView view;
  view.page = page.data();
  view.palette = kalbosh::kDefaultPalette;
  kalbosh::ComfortView shown({(comfort & 1) != 0, (comfort & 2) != 0});
  kalbosh::PageRaster raster;
  std::vector<std::uint8_t> rgba(kalbosh::kRasterBytes);
  kalbosh::Cycles now = 0;
  const double start = emscripten_get_now();
  for (int n = 0; n < times; ++n, now += kalbosh::kFrameCycles) {
    view.palette[0] = n % 2 == 0 ? 0 : 4;
    raster.update(shown.show(view, now), rgba.data());
  }
  return (emscripten_get_now() - start) / times;
}
