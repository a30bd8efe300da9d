#pragma once
// The window while the program runs in it: its events (keys, closing, resizing), frames and
// pacing. It is the Display, the KeySource and the Host of the window program; the pacing is
// the terminal's own (platform/clock/frame_pacer.h), waiting on the window's events.

#include <SDL.h>

#include <vector>

#include "console/ports.h"
#include "hosts/window/sdl_keys.h"
#include "hosts/window/window_screen.h"
#include "platform/clock/frame_pacer.h"
#include "platform/comfort/shown_frame.h"

namespace kalbosh {

// The player closed the window (or the program was asked to end): it ends at once.
struct WindowClosed {};

class WindowSession final : public Display, public KeySource, public Host {
 public:
  // `paced` (may be empty) hears of every pacing, from reached() and idle().
  WindowSession(WindowScreen& screen, PaceListener paced, ComfortOptions comfort = {});

  // Display
  void present(const ScreenView& view, Cycles now) override;
  void handBack(const ScreenView& view) override;
  // KeySource
  void collect(Cycles, std::vector<PcKey>& out) override { pacer_.collect(out); }
  // Host
  Cycles reached(Cycles now) override { return pacer_.reached(now); }
  Cycles keyWanted(Cycles now) override { return pacer_.keyWanted(now); }
  Cycles idle(Cycles now, Cycles limit) override { return pacer_.idle(now, limit); }
  void steadyUntil(Cycles until) override { pacer_.steadyUntil(until); }
  TimeOfDay timeOfDay(Cycles now) override;

 private:
  // Takes the window's events until the deadline (monotonic), or until a key waits when asked.
  void waitUntil(Nanoseconds deadline, bool untilKey);
  void take(const SDL_Event& event);
  void keyRead(const KeyStroke& stroke);

  WindowScreen& screen_;
  SdlKeyReader keys_;
  bool redraw_ = false;

  ShownFrame shown_;

  FramePacer pacer_;
};

}  // namespace kalbosh
