/*
 * Resolves a page cell through the view's palette to one form per appearance.
 */
#include "console/cell_look.h"

#include <cstddef>

namespace kalbosh {

CellLook shownLook(const ScreenView& view, int index) {
  const auto at = static_cast<std::size_t>(index) * 2;
  CellLook look = cellLook(view.page[at], view.page[at + 1], view.blinkVisible);
  look.fg = view.palette[look.fg] & 63;
  look.bg = view.palette[look.bg] & 63;
  if (look.fg == look.bg) look.code = kBlankCode;
  // An unseen foreground would still make blanks that look alike differ.
  if (look.code == kBlankCode) look.fg = look.bg;
  return look;
}

}  // namespace kalbosh
