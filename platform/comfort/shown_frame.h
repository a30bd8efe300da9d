#pragma once
// The frames a display shows, through the comfort view: each frame the console presents is passed
// through it and compared with the last one shown, so that the display draws only a frame that
// looks different, and its pacing hears of every change, one held back for reduced flashing too.

#include <array>
#include <cstdint>

#include "console/ports.h"
#include "platform/comfort/comfort_view.h"

namespace kalbosh {

class ShownFrame {
 public:
  explicit ShownFrame(ComfortOptions comfort = {}) : comfort_(comfort) {}

  struct Next {
    ScreenView view;         // what the display shows for the console's frame
    bool changed = false;    // the page or the palette moved, or a frame held back is still to
                             // come: the pacing must not sleep through it (a blink phase is
                             // the console's doing, foreseen apart)
    bool looksSame = false;  // the page, the palette and the blink phase are the last shown
  };
  // The frame for the console's `view` presented at machine time `now`; not yet taken as shown.
  Next next(const ScreenView& view, Cycles now);
  // Takes `view` as the one shown, its page copied; the copy is returned.
  const ScreenView& keep(const ScreenView& view);
  // The frame shown last, if any.
  const ScreenView* last() const { return kept_ ? &last_ : nullptr; }
  // A last page, after which no frame comes: in the chosen colours, never held.
  ScreenView unheld(const ScreenView& view) const { return comfort_.unheld(view); }

 private:
  ComfortView comfort_;
  std::array<std::uint8_t, kPageBytes> lastPage_{};
  ScreenView last_;
  bool kept_ = false;
};

}  // namespace kalbosh
