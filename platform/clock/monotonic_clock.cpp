/*
 * Reads and sleeps on one monotonic clock, so a moment from monotonicNs() plus a span can serve as
 * a deadline; the stateless conversions multiply before dividing, losing only the final fraction.
 */
#include "platform/clock/monotonic_clock.h"

#include <time.h>

#include <cerrno>

#include "platform/clock/wide_int.h"

namespace kalbosh {

Nanoseconds monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanoseconds{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntilNs(Nanoseconds deadline) {
  timespec ts{};
  ts.tv_sec = deadline / 1'000'000'000;
  ts.tv_nsec = deadline % 1'000'000'000;
  // The deadline is absolute, so a retry after a signal needs no remaining time worked out.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

Nanoseconds cyclesToNs(std::int64_t cycles) {
  return static_cast<Nanoseconds>(static_cast<WideInt>(cycles) * 1'000'000'000 /
                                  static_cast<std::int64_t>(kPitHz));
}

std::int64_t nsToCycles(Nanoseconds ns) {
  return static_cast<std::int64_t>(static_cast<WideInt>(ns) * static_cast<std::int64_t>(kPitHz) /
                                   1'000'000'000);
}

Nanoseconds framesToNs(std::int64_t frames, std::int64_t rate) {
  // One frame at 48000 a second gives 20833 ns; `rate` must not be zero.
  return static_cast<Nanoseconds>(static_cast<WideInt>(frames) * 1'000'000'000 / rate);
}

}  // namespace kalbosh
