/*
 * Converts between machine cycles and real nanoseconds by scaling the distance from one shared
 * origin pair. Lag and pauses are handled by moving that origin, so later conversions follow
 * without further correction.
 */
#include "platform/terminal/pace_clock.h"

namespace kalbosh {

std::int64_t dueNs(const PaceClock& clock, Cycles at) {
  // 128 bits: cycles times 10^9 outgrows 64 bits after a few months of machine time.
  __int128 elapsed = static_cast<__int128>(at) - static_cast<__int128>(clock.originCycles);
  return clock.originNs + static_cast<std::int64_t>(elapsed * 1'000'000'000 / static_cast<__int128>(kPitHz));
}

Cycles cyclesAt(const PaceClock& clock, std::int64_t ns) {
  if (ns <= clock.originNs) return clock.originCycles;
  __int128 elapsed = static_cast<__int128>(ns - clock.originNs);
  return clock.originCycles + static_cast<Cycles>(elapsed * static_cast<__int128>(kPitHz) / 1'000'000'000);
}

void boundLag(PaceClock& clock, Cycles now, std::int64_t realNs) {
  if (realNs - dueNs(clock, now) > kMaxLagNs) clock = {now, realNs};
}

// A later origin makes everything due `ns` later, so the pause does not count as lag.
void standStill(PaceClock& clock, std::int64_t ns) { clock.originNs += ns; }

}  // namespace kalbosh
