#pragma once
// Reduced flashing: the frames the console presents, shown so that large changes of what is
// seen come at most three times a second. A frame that changes much of the page (a palette swap
// over the screen, a new picture, blinking over a wide area) is held back while the last large
// change is younger than a third of a second; the frame shown when the hold is over is the
// console's frame of that moment. Small changes (a typed letter, a blinking prompt) are shown at
// once. The console's page, palette and timing are not touched: only what is shown lags.

#include <array>
#include <cstdint>

#include "console/machine_time.h"
#include "console/ports.h"

namespace kalbosh {

// Three large changes a second at most, so no more than two pairs of them in any one second.
inline constexpr Cycles kFlashHoldCycles = kPitHz / 3;
// A tenth of the page: on a full screen, about the area over which a flash counts.
inline constexpr int kLargeChangeCells = kRows * kColumns / 10;

class FlashGuard {
 public:
  // The frame to show for the console's `view` at machine time `now`. The page it points to
  // belongs to the guard and holds until the next call.
  ScreenView show(const ScreenView& view, Cycles now);
  // What show() would give now, without taking it as shown.
  ScreenView preview(const ScreenView& view, Cycles now) const;

 private:
  bool holds(const ScreenView& view, Cycles now) const;
  ScreenView shown() const;

  std::array<std::uint8_t, kPageBytes> page_{};
  ScreenView shown_;
  bool any_ = false;
  bool largeSeen_ = false;
  Cycles lastLarge_ = 0;
};

// The number of cells that look different in the two views (glyph, or a colour that shows).
int changedCells(const ScreenView& a, const ScreenView& b, int enough);

}  // namespace kalbosh
