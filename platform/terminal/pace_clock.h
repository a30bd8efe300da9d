#pragma once
// How machine time maps onto the monotonic clock of the terminal program.

#include <cstdint>

#include "console/machine_time.h"

namespace kalbosh {

// Machine time `originCycles` is due at monotonic time `originNs`; from there both run at the
// timer's rate.
struct PaceClock {
  Cycles originCycles = 0;
  std::int64_t originNs = 0;
};

// How far machine time may fall behind real time before it jumps instead of hurrying to catch up.
inline constexpr std::int64_t kMaxLagNs = 100'000'000;

// When machine time `at` is due in real time.
std::int64_t dueNs(const PaceClock& clock, Cycles at);
// The machine time due at real time `ns` (the origin for times before it).
Cycles cyclesAt(const PaceClock& clock, std::int64_t ns);
// Machine time `now` happens at real time `realNs`: if that is more than kMaxLagNs late, the
// clock is moved so that `now` is due at once and the lost time is dropped.
void boundLag(PaceClock& clock, Cycles now, std::int64_t realNs);
// Machine time stood still for `ns` of real time.
void standStill(PaceClock& clock, std::int64_t ns);

}  // namespace kalbosh
