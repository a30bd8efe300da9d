#include "hosts/window/window_session.h"

#include <cstring>
#include <utility>

#include "platform/clock/time_of_day.h"
#include "platform/keys/pc_key_map.h"

namespace kalbosh {
namespace {

bool fullscreenKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  return s == SDL_SCANCODE_F11 ||
         ((key.keysym.mod & KMOD_ALT) && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER));
}

}  // namespace

WindowSession::WindowSession(WindowScreen& screen, PaceListener paced, ComfortOptions comfort)
    : screen_(screen),
      comfort_(comfort),
      pacer_(std::move(paced),
             [this](Nanoseconds deadline, bool untilKey) { waitUntil(deadline, untilKey); }) {}

void WindowSession::keyRead(const KeyStroke& stroke) {
  if (const std::optional<PcKey> key = pcKeyFor(stroke)) pacer_.keyRead(*key, monotonicNs());
}

void WindowSession::take(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw WindowClosed{};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw WindowClosed{};
      redraw_ = true;  // resized, uncovered, moved to another screen: the page is drawn afresh
      return;
    case SDL_KEYDOWN:
      // The window's own keys, as Ctrl-C is the terminal's: they never reach the game.
      if (fullscreenKey(event.key)) {
        if (!event.key.repeat) screen_.toggleFullscreen();
        return;
      }
      if (const auto stroke =
              keys_.keyDown(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod))
        keyRead(*stroke);
      return;
    case SDL_TEXTINPUT:
      for (const KeyStroke& stroke : keys_.text(event.text.text)) keyRead(stroke);
      return;
    default:
      return;
  }
}

void WindowSession::waitUntil(Nanoseconds deadline, bool untilKey) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) take(event);
    if (std::exchange(redraw_, false)) screen_.redraw();
    if (untilKey && pacer_.keysWaiting()) return;
    const Nanoseconds now = monotonicNs();
    if (now >= deadline) return;
    // Whole milliseconds, rounded up: one wake-up a wait, at most a millisecond late, and the
    // pace clock keeps later frames to their own moments.
    const Nanoseconds ms = (deadline - now + 999'999) / 1'000'000;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<Nanoseconds>(ms, 1'000'000)))) take(event);
  }
}

void WindowSession::present(const ScreenView& consoleView, Cycles now) {
  const ScreenView view = comfort_.show(consoleView, now);
  const bool samePage = haveView_ && view.palette == lastView_.palette &&
                        std::memcmp(lastPage_.data(), view.page, kPageBytes) == 0;
  // A frame held back for reduced flashing is still to come: the frames are paced until it is shown.
  const bool held = view.page != consoleView.page &&
                    (view.palette != consoleView.palette || view.blinkVisible != consoleView.blinkVisible ||
                     std::memcmp(view.page, consoleView.page, kPageBytes) != 0);
  if (!samePage || held) pacer_.changed(now);  // a blink phase is the console's doing, foreseen apart
  if (samePage && view.blinkVisible == lastView_.blinkVisible) return;
  std::memcpy(lastPage_.data(), view.page, kPageBytes);
  lastView_ = view;
  lastView_.page = lastPage_.data();
  haveView_ = true;
  screen_.show(lastView_);
}

void WindowSession::handBack(const ScreenView& view) { screen_.show(comfort_.unheld(view)); }

TimeOfDay WindowSession::timeOfDay(Cycles) { return localTimeOfDay(); }

}  // namespace kalbosh
