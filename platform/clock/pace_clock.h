#pragma once
// How a host maps machine time onto the monotonic clock, and the hook through which it says so
// each time it paces.

#include <cstdint>
#include <functional>

#include "console/machine_time.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

// Machine time `originCycles` is due at monotonic time `originNs`; from there both run at the
// timer's rate.
struct PaceClock {
  Cycles originCycles = 0;
  Nanoseconds originNs = 0;
};

// Told each time the host paces that machine time `machine` is due at monotonic time `real`:
// a sound output follows the picture through it.
using PaceListener = std::function<void(Cycles machine, Nanoseconds real)>;

// How far machine time may fall behind real time before it jumps instead of hurrying to catch up.
inline constexpr Nanoseconds kMaxLagNs = 100'000'000;

// When machine time `at` is due in real time: the first moment at which cyclesAt gives `at`.
Nanoseconds dueNs(const PaceClock& clock, Cycles at);
// The machine time due at real time `ns` (the origin for times before it), rounded down.
Cycles cyclesAt(const PaceClock& clock, Nanoseconds ns);
// Machine time `now` happens at real time `realNs`: if that is more than kMaxLagNs late, the
// clock is moved so that `now` is due at once and the lost time is dropped.
void boundLag(PaceClock& clock, Cycles now, Nanoseconds realNs);
// Machine time stood still for `ns` of real time.
void standStill(PaceClock& clock, Nanoseconds ns);

}  // namespace kalbosh
