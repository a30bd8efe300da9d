#include "hosts/web/screen_frame.h"

namespace kalbosh {

bool ScreenFrame::show(const ScreenView& view) {
  const ChangedRows changed = raster_.update(view, rgba_.data());
  firstDirty_ = changed.any() ? (changed.first() - 1) * kGlyphHeight : 0;
  endDirty_ = changed.any() ? changed.last() * kGlyphHeight : 0;
  return changed.any();
}

}  // namespace kalbosh
