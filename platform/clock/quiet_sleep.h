#pragma once
// Sleeping through frames that show nothing new. While the program polls for keys and its
// frames stand still, a paced host may sleep past them until a key comes or the next thing is
// due, and then run the skipped machine time at full speed up to the moment it woke. Machine
// time stays what it would be with every frame paced: a key is handed over at the frame that
// a paced run would have handed it over at, the one due at or after its arrival.

#include <limits>

#include "console/machine_time.h"
#include "platform/clock/pace_clock.h"

namespace kalbosh {

// A frame the host has just presented, and what it knows of the time ahead.
struct QuietFrame {
  Cycles now = 0;          // its machine time
  Cycles lastChange = 0;   // machine time of the last frame whose page or palette differed
  Cycles steadyUntil = 0;  // the console's word: nothing of its own doing changes before this
  bool keyPolled = false;  // the program asked for a key since the frame before
};

// A page must have stood still this long before frames are slept past: a loop that keeps
// changing it (a flicker) keeps every frame paced.
inline constexpr Nanoseconds kMinQuietNs = 250'000'000;
// The longest sleep: it bounds the run through afterwards, and so the wait for a key's answer.
inline constexpr Nanoseconds kMaxQuietSleepNs = 500'000'000;
// A frame due this little after the host woke is run through with the skipped time: it falls
// just past the wake only by the machine time of the step that reached it.
inline constexpr Nanoseconds kWakeSlackNs = 1'000'000;

// The real moment up to which the host may sleep after `frame` instead of pacing it; its due
// time when it must pace it as usual.
Nanoseconds quietSleepUntil(const PaceClock& clock, const QuietFrame& frame);

// Whether a frame due at `due` lies in the time skipped by a sleep that ended at `woke`: it is
// run at once, and its lateness is no lag.
inline bool skipped(Nanoseconds due, Nanoseconds woke) { return due <= woke + kWakeSlackNs; }

// Before the host has slept at all.
inline constexpr Nanoseconds kNeverWoke = std::numeric_limits<Nanoseconds>::min() / 2;

// Machine time stood still for `ns` of real time (a stop, a window too small) after a sleep that
// ended at `woke`: the wake moves on with the clock, so the machine time the sleep skipped is
// still run through instead of being taken for lag and dropped.
inline void standStill(PaceClock& clock, Nanoseconds& woke, Nanoseconds ns) {
  standStill(clock, ns);
  woke += ns;
}

}  // namespace kalbosh
