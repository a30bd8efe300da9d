#include "platform/clock/pace_clock.h"

namespace kalbosh {

Nanoseconds dueNs(const PaceClock& clock, Cycles at) {
  return clock.originNs +
         cyclesToNs(static_cast<std::int64_t>(at) - static_cast<std::int64_t>(clock.originCycles));
}

Cycles cyclesAt(const PaceClock& clock, Nanoseconds ns) {
  if (ns <= clock.originNs) return clock.originCycles;
  return clock.originCycles + static_cast<Cycles>(nsToCycles(ns - clock.originNs));
}

void boundLag(PaceClock& clock, Cycles now, Nanoseconds realNs) {
  if (realNs - dueNs(clock, now) > kMaxLagNs) clock = {now, realNs};
}

void standStill(PaceClock& clock, Nanoseconds ns) { clock.originNs += ns; }

}  // namespace kalbosh
