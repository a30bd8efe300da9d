#pragma once
// The canvas's pixels in WASM memory: 720 x 400 RGBA, 80 x 25 cells of 9 x 16, and the rows that
// changed since the page last took them.

#include <vector>

#include "console/ports.h"
#include "platform/raster/page_raster.h"

namespace kalbosh {

class ScreenFrame {
 public:
  ScreenFrame() : rgba_(kRasterBytes) {}

  // Draws what differs from the last view shown; false when the screen would look the same.
  bool show(const ScreenView& view);

  const std::uint8_t* rgba() const { return rgba_.data(); }
  // Pixel rows [firstDirty, endDirty) changed by the last show().
  int firstDirty() const { return firstDirty_; }
  int endDirty() const { return endDirty_; }

 private:
  std::vector<std::uint8_t> rgba_;
  PageRaster raster_;
  int firstDirty_ = 0, endDirty_ = 0;
};

}  // namespace kalbosh
