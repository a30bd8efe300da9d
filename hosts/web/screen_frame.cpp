/*
 * Draws a view into the pixel buffer and works out which pixel rows changed, then, as a separate
 * step, copies the view so that it can be read later.
 */
#include "hosts/web/screen_frame.h"

#include <algorithm>

namespace kalbosh {

bool ScreenFrame::show(const ScreenView& view) {
  const ChangedRows changed = raster_.update(view, rgba_.data());
  // Text rows count from 1: changes in rows 3 to 5 give pixel rows 32 up to, not including, 80.
  firstDirty_ = changed.any() ? (changed.first() - 1) * kGlyphHeight : 0;
  endDirty_ = changed.any() ? changed.last() * kGlyphHeight : 0;
  return changed.any();
}

void ScreenFrame::keep(const ScreenView& view) {
  std::copy_n(view.page, kPageBytes, shownPage_.begin());
  shown_.palette = view.palette;
  shown_.blinkVisible = view.blinkVisible;
  shown_.cursorRow = view.cursorRow;
  shown_.cursorColumn = view.cursorColumn;
}

}  // namespace kalbosh
