#pragma once
// What a player sees with the comfort options: the console's frames through reduced flashing
// and in the contrast colours, each when chosen. With neither, the frames are the console's own.

#include "console/ports.h"
#include "platform/comfort/flash_guard.h"

namespace kalbosh {

struct ComfortOptions {
  bool reducedFlashing = false;
  bool contrastColours = false;
  friend bool operator==(const ComfortOptions&, const ComfortOptions&) = default;
};

class ComfortView {
 public:
  explicit ComfortView(ComfortOptions options = {}) : options_(options) {}

  // The frame the display shows for the console's `view` presented at machine time `now`.
  ScreenView show(const ScreenView& view, Cycles now);
  // What the display would show for `view` now, between frames (a screenshot).
  ScreenView preview(const ScreenView& view, Cycles now) const;
  // The view in the chosen colours, never held: a last page, after which no frame comes.
  ScreenView unheld(const ScreenView& view) const { return coloured(view); }

  const ComfortOptions& options() const { return options_; }
  // A change of mind while playing: the next frame follows it.
  void choose(ComfortOptions options);

 private:
  ScreenView coloured(ScreenView view) const;

  ComfortOptions options_;
  FlashGuard guard_;
};

}  // namespace kalbosh
