#include "platform/comfort/comfort_view.h"

#include "platform/comfort/shown_colours.h"

namespace kalbosh {

ScreenView ComfortView::coloured(ScreenView view) const {
  if (options_.contrastColours) view.colours = &contrastColours();
  return view;
}

ScreenView ComfortView::show(const ScreenView& view, Cycles now) {
  return coloured(options_.reducedFlashing ? guard_.show(view, now) : view);
}

ScreenView ComfortView::preview(const ScreenView& view, Cycles now) const {
  return coloured(options_.reducedFlashing ? guard_.preview(view, now) : view);
}

void ComfortView::choose(ComfortOptions options) {
  // Turned on, the guard starts from what is shown now rather than from an old frame.
  if (options.reducedFlashing && !options_.reducedFlashing) guard_ = FlashGuard{};
  options_ = options;
}

}  // namespace kalbosh
