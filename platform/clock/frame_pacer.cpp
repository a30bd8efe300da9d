#include "platform/clock/frame_pacer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kalbosh {

void FramePacer::handOverUpTo(Nanoseconds at) { deliverNs_ = std::max(deliverNs_, at); }

void FramePacer::keepAtMost(std::size_t count) {
  if (keys_.size() > count) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(count), keys_.end());
}

void FramePacer::stoodStill(Nanoseconds ns) {
  if (clockStarted_) standStill(clock_, woke_, ns);
}

void FramePacer::collect(std::vector<PcKey>& out) {
  std::size_t n = 0;
  for (; n < keys_.size() && keys_[n].at <= deliverNs_; ++n) out.push_back(keys_[n].key);
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(n));
}

Nanoseconds FramePacer::pace(Cycles now) {
  const Nanoseconds real = monotonicNs();
  if (!clockStarted_) {
    clock_ = {now, real};
    clockStarted_ = true;
  }
  // Time slept past on purpose is run through at full speed: it is no lag.
  if (!skipped(dueNs(clock_, now), woke_)) boundLag(clock_, now, real);
  const Nanoseconds due = dueNs(clock_, now);
  if (paced_) paced_(now, due);
  return due;
}

Cycles FramePacer::reached(Cycles now) {
  constexpr Cycles kNever = std::numeric_limits<Cycles>::max();  // frames call in often enough
  const bool polled = std::exchange(keyPolled_, false);
  const Nanoseconds due = pace(now);
  if (skipped(due, woke_)) {
    // Running through the time slept past: a key that came meanwhile is handed over at the
    // first frame due at or after its arrival, as a paced run would have.
    handOverUpTo(due);
    return kNever;
  }
  const Nanoseconds until =
      keys_.empty() ? quietSleepUntil(clock_, {now, lastChange_, steadyUntil_, polled}) : due;
  if (until > due) {
    wait_(until, true);
    const Nanoseconds real = monotonicNs();
    if (real >= due) {
      woke_ = real;
      handOverUpTo(due);
      return kNever;
    }
    // A key came before this frame was due: the rest of the frame is paced as usual.
  }
  wait_(due, false);
  handOverUpTo(monotonicNs());
  return kNever;
}

Cycles FramePacer::keyWanted(Cycles) {
  keyPolled_ = true;
  return std::numeric_limits<Cycles>::max();
}

Cycles FramePacer::idle(Cycles now, Cycles limit) {
  keyPolled_ = false;  // this wait is paced here, not slept past at the frames
  pace(now);
  const Nanoseconds limitNs = dueNs(clock_, limit);
  wait_(limitNs, true);
  // Machine time follows real time while the program waits, up to the first key's arrival.
  Nanoseconds until = std::min(monotonicNs(), limitNs);
  if (!keys_.empty()) until = std::min(until, keys_.front().at);
  handOverUpTo(until);
  return std::clamp(cyclesAt(clock_, until), now, limit);
}

}  // namespace kalbosh
