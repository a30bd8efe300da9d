#pragma once
// The platform's one real clock: CLOCK_MONOTONIC in nanoseconds, and spans of machine time and
// real time converted into each other.

#include <cstdint>

#include "console/machine_time.h"

namespace kalbosh {

// A moment on the monotonic clock, or a span of real time.
using Nanoseconds = std::int64_t;

Nanoseconds monotonicNs();  // safe in a signal handler
// Sleeps until the moment `deadline` (signals do not cut it short).
void sleepUntilNs(Nanoseconds deadline);

// Spans, signed, rounded toward zero. Machine times, frame counts and monotonic moments run to
// days: the products take more than 64 bits.
Nanoseconds cyclesToNs(std::int64_t cycles);
std::int64_t nsToCycles(Nanoseconds ns);
// `frames` at `rate` frames a second.
Nanoseconds framesToNs(std::int64_t frames, std::int64_t rate);

}  // namespace kalbosh
