#pragma once
// The ports of the program in a browser page: the canvas, the page's keys, the speaker's
// timeline and pacing against the page's clock.

#include <optional>
#include <string_view>
#include <vector>

#include "console/ports.h"
#include "hosts/web/screen_frame.h"
#include "hosts/web/web_sound.h"
#include "platform/clock/pace_clock.h"
#include "platform/comfort/comfort_view.h"

namespace kalbosh {

class WebHost : public Display, public KeySource, public Speaker, public Host, public Narrator {
 public:
  WebHost(std::optional<TimeOfDay> heldClock, std::optional<Cycles> firstToneAt)
      : heldClock_(heldClock), sound_(firstToneAt) {}

  // Display
  void present(const ScreenView& view, Cycles now) override;
  void handBack(const ScreenView& view) override;
  // KeySource
  void collect(Cycles now, std::vector<PcKey>& out) override;
  // Speaker
  void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) override;
  void stopped(Cycles at, bool cut) override;
  // Host
  Cycles reached(Cycles now) override;
  Cycles idle(Cycles now, Cycles limit) override;
  TimeOfDay timeOfDay(Cycles now) override;
  // Narrator
  void say(std::string_view words) override;

 private:
  double dueMs(Cycles at) const;
  Cycles cyclesAt(double ms) const;
  void keepPace(Cycles now);
  void dropLead(Cycles now);
  void show(const ScreenView& view, Cycles now, bool ended);
  // The page's sleep, woken in between to feed the sound while any is about.
  void sleepUntil(double untilMs, bool untilKey);

  std::optional<TimeOfDay> heldClock_;
  bool started_ = false;
  PaceClock pace_;  // on the page's clock, in nanoseconds
  // Nothing has been shown or sounded since machine time was last in step with real time, so
  // machine time may run ahead, and drop its lead when a key comes.
  bool quiet_ = true;
  ComfortView comfort_;  // the page's toggles, read at every frame
  ScreenFrame frame_;
  Cycles shownAt_ = 0;  // the machine time of the last frame shown
  WebSound sound_;
};

}  // namespace kalbosh
