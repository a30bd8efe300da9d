/*
 * Keeps a copy of the last frame let through and answers with that copy while another large change
 * comes too soon after the previous one. show() and preview() share one test, but only show()
 * moves the copy and the start of the hold.
 */
#include "platform/comfort/flash_guard.h"

#include <cstring>

#include "console/cell_look.h"

namespace kalbosh {

int changedCells(const ScreenView& a, const ScreenView& b, int enough) {
  int changed = 0;
  for (int i = 0; i < kRows * kColumns && changed < enough; ++i)
    if (shownLook(a, i) != shownLook(b, i)) ++changed;
  return changed;
}

ScreenView FlashGuard::shown() const {
  // shown_ still carries the caller's page pointer, so the copy's address replaces it.
  ScreenView v = shown_;
  v.page = page_.data();
  return v;
}

bool FlashGuard::holds(const ScreenView& view, Cycles now) const {
  if (!any_ || !largeSeen_ || now - lastLarge_ >= kFlashHoldCycles) return false;
  return changedCells(shown(), view, kLargeChangeCells) >= kLargeChangeCells;
}

ScreenView FlashGuard::preview(const ScreenView& view, Cycles now) const {
  return holds(view, now) ? shown() : view;
}

ScreenView FlashGuard::show(const ScreenView& view, Cycles now) {
  if (holds(view, now)) return shown();
  const bool large = !any_ || changedCells(shown(), view, kLargeChangeCells) >= kLargeChangeCells;
  // The first frame has nothing to differ from, so it starts no hold.
  if (large && any_) {
    largeSeen_ = true;
    lastLarge_ = now;
  }
  std::memcpy(page_.data(), view.page, kPageBytes);
  shown_ = view;
  any_ = true;
  return shown();
}

}  // namespace kalbosh
