/*
 * Runs each console frame through the comfort view and compares the result with a private copy of
 * the last frame kept. next() already advances the flash state, so it belongs once per frame;
 * keep() then moves the base of the comparison.
 */
#include "platform/comfort/shown_frame.h"

#include <cstring>

namespace kalbosh {

ShownFrame::Next ShownFrame::next(const ScreenView& consoleView, Cycles now) {
  Next next;
  next.view = comfort_.show(consoleView, now);
  const ScreenView& view = next.view;
  // Most frames show what the last one showed: a comparison is far cheaper than a drawing.
  const bool samePage =
      kept_ && view.palette == last_.palette && std::memcmp(lastPage_.data(), view.page, kPageBytes) == 0;
  // Equal page pointers mean the frame passed straight through; a guard's copy counts as held only
  // if it differs from the console's frame.
  const bool held = view.page != consoleView.page &&
                    (view.palette != consoleView.palette || view.blinkVisible != consoleView.blinkVisible ||
                     std::memcmp(view.page, consoleView.page, kPageBytes) != 0);
  next.changed = !samePage || held;
  next.looksSame = samePage && view.blinkVisible == last_.blinkVisible;
  return next;
}

const ScreenView& ShownFrame::keep(const ScreenView& view) {
  std::memcpy(lastPage_.data(), view.page, kPageBytes);
  last_ = view;
  last_.page = lastPage_.data();
  kept_ = true;
  return last_;
}

}  // namespace kalbosh
