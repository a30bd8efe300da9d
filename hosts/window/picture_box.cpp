#include "hosts/window/picture_box.h"

#include <algorithm>

#include "platform/raster/page_raster.h"

namespace kalbosh {
namespace {

// The picture's proportions, width to height.
struct Proportions {
  long across, down;
};

Proportions proportionsOf(PixelShape shape) {
  return shape == PixelShape::monitor ? Proportions{4, 3} : Proportions{kRasterWidth, kRasterHeight};
}

}  // namespace

PictureBox pictureBoxIn(int width, int height, PixelShape shape) {
  const Proportions p = proportionsOf(shape);
  PictureBox box;
  if (width <= 0 || height <= 0) return box;
  // The widest box of the proportions that the drawable holds, rounded to the nearest pixel.
  if (static_cast<long>(width) * p.down <= static_cast<long>(height) * p.across) {
    box.width = width;
    box.height = static_cast<int>((static_cast<long>(width) * p.down * 2 + p.across) / (2 * p.across));
  } else {
    box.height = height;
    box.width = static_cast<int>((static_cast<long>(height) * p.across * 2 + p.down) / (2 * p.down));
  }
  box.width = std::clamp(box.width, 1, width);
  box.height = std::clamp(box.height, 1, height);
  box.x = (width - box.width) / 2;
  box.y = (height - box.height) / 2;
  box.scaleX = std::max(1, box.width / kRasterWidth);
  box.scaleY = std::max(1, box.height / kRasterHeight);
  return box;
}

WindowSize firstWindowSize(int width, int height, PixelShape shape) {
  const Proportions p = proportionsOf(shape);
  auto sizeAt = [&](int lines) {
    return WindowSize{static_cast<int>((static_cast<long>(lines) * p.across * 2 + p.down) / (2 * p.down)),
                      lines};
  };
  // The smallest keeps every column of pixels: 720x540 in the monitor's proportions.
  WindowSize size =
      shape == PixelShape::monitor ? WindowSize{kRasterWidth, kRasterWidth * 3 / 4} : sizeAt(kRasterHeight);
  for (int k = 2;; ++k) {
    const WindowSize larger = sizeAt(k * kRasterHeight);
    if (larger.width > width || larger.height > height) break;
    size = larger;
  }
  // A desktop smaller than that (640x480) gets the largest box it holds, smoothed down, rather
  // than a window cut on every side.
  if (size.width > width || size.height > height) {
    const PictureBox box = pictureBoxIn(width, height, shape);
    if (box.width > 0) size = {box.width, box.height};
  }
  return size;
}

}  // namespace kalbosh
