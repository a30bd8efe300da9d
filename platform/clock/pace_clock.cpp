#include "platform/clock/pace_clock.h"

#include "platform/clock/wide_int.h"

namespace kalbosh {
namespace {

// The real time `cycles` take, rounded up: a moment rounded down would come before its machine
// time, and a host that slept to it would stand one cycle short of it, again and again.
Nanoseconds spanOf(std::int64_t cycles) {
  const WideInt scaled = static_cast<WideInt>(cycles) * 1'000'000'000;
  const WideInt whole = scaled / static_cast<std::int64_t>(kPitHz);
  return static_cast<Nanoseconds>(whole + (scaled % static_cast<std::int64_t>(kPitHz) > 0 ? 1 : 0));
}

}  // namespace

Nanoseconds dueNs(const PaceClock& clock, Cycles at) {
  return clock.originNs +
         spanOf(static_cast<std::int64_t>(at) - static_cast<std::int64_t>(clock.originCycles));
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
