// For the benchmark: how long the canvas's rasteriser takes over a whole busy page here, in the
// browser's WASM. Called from the page as Module._kalbosh_full_render_ms(times).

#include <emscripten.h>

#include <array>
#include <vector>

#include "console/page.h"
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
