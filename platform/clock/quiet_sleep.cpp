#include "platform/clock/quiet_sleep.h"

#include <algorithm>

namespace kalbosh {

Nanoseconds quietSleepUntil(const PaceClock& clock, const QuietFrame& frame) {
  const Nanoseconds due = dueNs(clock, frame.now);
  // Outside a polling loop the program is busy (a pause, a drawing): its next change is near.
  if (!frame.keyPolled || frame.steadyUntil <= frame.now) return due;
  // A page that stood still this long is taken to stand still as long again; a change the
  // program makes against that is shown late by at most the sleep.
  const Nanoseconds quiet =
      cyclesToNs(static_cast<std::int64_t>(frame.now - std::min(frame.lastChange, frame.now)));
  if (quiet < kMinQuietNs) return due;
  Nanoseconds until = due + std::min(quiet, kMaxQuietSleepNs);
  if (frame.steadyUntil != std::numeric_limits<Cycles>::max()) {
    // The frame that shows the change goes out once the frame before it is paced: wake then.
    if (frame.steadyUntil <= frame.now + kFrameCycles) return due;
    until = std::min(until, dueNs(clock, frame.steadyUntil - kFrameCycles));
  }
  return std::max(until, due);
}

}  // namespace kalbosh
