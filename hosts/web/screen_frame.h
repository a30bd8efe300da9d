#pragma once
// The canvas's pixels in WASM memory: 720 x 400 RGBA, 80 x 25 cells of 9 x 16, the rows that
// changed since the page last took them, and the page, palette and blink phase they show.

#include <array>
#include <vector>

#include "console/ports.h"
#include "platform/raster/page_raster.h"

namespace kalbosh {

class ScreenFrame {
 public:
  ScreenFrame() : rgba_(kRasterBytes) { shown_.page = shownPage_.data(); }

  // Draws what differs from the last view drawn; false when the screen would look the same.
  bool show(const ScreenView& view);
  // The view the canvas shows from now on, kept for the page's state hook to read.
  void keep(const ScreenView& view);

  const std::uint8_t* rgba() const { return rgba_.data(); }
  // Pixel rows [firstDirty, endDirty) changed by the last show().
  int firstDirty() const { return firstDirty_; }
  int endDirty() const { return endDirty_; }
  // A copy of the view kept last (its page held here).
  const ScreenView& shown() const { return shown_; }

 private:
  std::vector<std::uint8_t> rgba_;
  PageRaster raster_;
  int firstDirty_ = 0, endDirty_ = 0;
  std::array<std::uint8_t, kPageBytes> shownPage_{};
  ScreenView shown_;
};

}  // namespace kalbosh
