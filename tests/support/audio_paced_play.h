#pragma once
// Feeding a sound output the way the terminal host runs the program: machine time is paced
// against the monotonic clock frame by frame, the clock is synced at every frame, and within a
// frame the program runs ahead and makes that frame's speaker calls at once.

#include <cstdint>
#include <vector>

#include "console/machine_time.h"
#include "platform/audio/sound_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh::testing {

inline std::uint16_t divisorOf(int hz) { return static_cast<std::uint16_t>(1193180 / hz); }

// What the console's tone player tells the speaker, with the machine time of each call.
struct SpeakerCall {
  Cycles at;
  std::uint16_t divisor;  // 0: stopped
  std::uint16_t length;
};

inline void playPaced(SoundOutput& out, const std::vector<SpeakerCall>& calls, Cycles end) {
  const Nanoseconds start = monotonicNs();
  std::size_t next = 0;
  for (Cycles frame = 0; frame < end; frame += kFrameCycles) {
    const Nanoseconds due = start + cyclesToNs(std::int64_t(frame));
    sleepUntilNs(due);
    out.syncClock(frame, monotonicNs());
    for (; next < calls.size() && calls[next].at < frame + kFrameCycles; ++next) {
      if (calls[next].divisor)
        out.toneStarted(calls[next].at, calls[next].divisor, calls[next].length);
      else
        out.stopped(calls[next].at, false);
    }
  }
}

}  // namespace kalbosh::testing
