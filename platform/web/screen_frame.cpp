/*
 * Compares each view with a stored copy of the last one and redraws a single span of cell rows,
 * from the first changed to the last, including unchanged rows between.
 */
#include "platform/web/screen_frame.h"

#include <algorithm>
#include <cstring>

namespace kalbosh {

namespace {
bool blinks(const std::uint8_t* page) {
  for (std::size_t i = 1; i < kPageBytes; i += 2)
    if (page[i] & 0x80) return true;
  return false;
}
}  // namespace

bool ScreenFrame::show(const ScreenView& view) {
  const std::size_t rowBytes = kColumns * 2;
  int first = kRows, end = 0;
  // A blink phase change matters only if some cell has its blink bit set.
  const bool everything =
      !shownOnce_ || view.palette != palette_ || (view.blinkVisible != blinkVisible_ && blinks(view.page));
  for (int r = 0; r < kRows; ++r) {
    if (everything || std::memcmp(view.page + r * rowBytes, page_.data() + r * rowBytes, rowBytes) != 0) {
      first = std::min(first, r);
      end = r + 1;
    }
  }
  std::memcpy(page_.data(), view.page, kPageBytes);
  palette_ = view.palette;
  blinkVisible_ = view.blinkVisible;
  shownOnce_ = true;
  if (first >= end) {
    firstDirty_ = endDirty_ = 0;
    return false;
  }
  drawCellRows(view, rgba_.data(), first, end);
  // Changed cell rows 3 and 5 give pixel rows 48 to 96, end excluded.
  firstDirty_ = first * kCellHeight;
  endDirty_ = end * kCellHeight;
  return true;
}

}  // namespace kalbosh
