#include "hosts/window/window_session.h"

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
    : screen_(screen), shown_(comfort), pacer_(std::move(paced), [this](Nanoseconds deadline, bool untilKey) {
        waitUntil(deadline, untilKey);
      }) {}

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
  const ShownFrame::Next next = shown_.next(consoleView, now);
  if (next.changed) pacer_.changed(now);
  if (!next.looksSame) screen_.show(shown_.keep(next.view));
}

void WindowSession::handBack(const ScreenView& view) { screen_.show(shown_.unheld(view)); }

TimeOfDay WindowSession::timeOfDay(Cycles) { return localTimeOfDay(); }

}  // namespace kalbosh
