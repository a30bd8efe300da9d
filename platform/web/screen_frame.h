#pragma once
// The canvas's pixels in WASM memory: 720 x 400 RGBA, 80 x 25 cells of 9 x 16, and the rows that
// changed since the page last took them.

#include <array>
#include <cstdint>
#include <vector>

#include "console/ports.h"

namespace kalbosh {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kScreenWidth = kColumns * kCellWidth;  // 720
inline constexpr int kScreenHeight = kRows * kCellHeight;   // 400

class ScreenFrame {
 public:
  ScreenFrame() : rgba_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 4) {}

  // Draws what differs from the last view shown; false when the screen would look the same.
  bool show(const ScreenView& view);

  const std::uint8_t* rgba() const { return rgba_.data(); }
  // Pixel rows [firstDirty, endDirty) changed by the last show().
  int firstDirty() const { return firstDirty_; }
  int endDirty() const { return endDirty_; }

 private:
  std::vector<std::uint8_t> rgba_;
  std::array<std::uint8_t, kPageBytes> page_{};
  std::array<std::uint8_t, 16> palette_{};
  bool blinkVisible_ = true;
  bool shownOnce_ = false;
  int firstDirty_ = 0, endDirty_ = 0;
};

// Draws cell rows [firstRow, endRow) (0-based) of the view into 720 x 400 RGBA pixels.
void drawCellRows(const ScreenView& view, std::uint8_t* rgba, int firstRow, int endRow);

}  // namespace kalbosh
