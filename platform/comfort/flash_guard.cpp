/*
 * Each new frame is compared, cell by cell as it would look, with the one last shown. While a
 * large difference follows another too soon, the old frame is repeated. show() stores what it lets
 * through, and preview() takes the same decision from holds() but stores nothing.
 */
#include "platform/comfort/flash_guard.h"

#include <cstring>

namespace kalbosh {

namespace {

struct Look {
  std::uint8_t code, fg, bg;
  friend bool operator==(const Look&, const Look&) = default;
};

constexpr bool looksBlank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

Look lookOf(const ScreenView& view, int index) {
  std::uint8_t code = view.page[index * 2];
  const std::uint8_t attr = view.page[index * 2 + 1];
  const std::uint8_t fg = view.palette[attr & 15] & 63;
  const std::uint8_t bg = view.palette[(attr >> 4) & 7] & 63;
  // Without a visible glyph only the background counts: attribute 0x87 in the dark blink phase
  // equals a space on that background, whatever its foreground.
  if (((attr & 0x80) && !view.blinkVisible) || looksBlank(code) || fg == bg) return {32, bg, bg};
  return {code, fg, bg};
}

}  // namespace

int changedCells(const ScreenView& a, const ScreenView& b, int enough) {
  int changed = 0;
  for (int i = 0; i < kRows * kColumns && changed < enough; ++i)
    if (!(lookOf(a, i) == lookOf(b, i))) ++changed;
  return changed;
}

// shown_ still carries the caller's page pointer, so it is aimed at the guard's own copy here.
ScreenView FlashGuard::shown() const {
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
  // The first frame has nothing to differ from and starts no hold, so a large change right after
  // it is shown at once.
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
