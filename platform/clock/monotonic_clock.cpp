/*
 * Reads and sleeps on CLOCK_MONOTONIC, and converts spans by multiplying in 128 bits before
 * dividing, so only the final fraction is lost.
 */
#include "platform/clock/monotonic_clock.h"

#include <time.h>

#include <cerrno>

namespace kalbosh {

Nanoseconds monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return Nanoseconds{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntilNs(Nanoseconds deadline) {
  const timespec ts{static_cast<time_t>(deadline / 1'000'000'000),
                    static_cast<long>(deadline % 1'000'000'000)};
  // clock_nanosleep returns its error rather than setting errno; the deadline is absolute, so
  // retrying after a signal does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

Nanoseconds cyclesToNs(std::int64_t cycles) {
  return static_cast<Nanoseconds>(static_cast<__int128>(cycles) * 1'000'000'000 /
                                  static_cast<std::int64_t>(kPitHz));
}

std::int64_t nsToCycles(Nanoseconds ns) {
  return static_cast<std::int64_t>(static_cast<__int128>(ns) * static_cast<std::int64_t>(kPitHz) /
                                   1'000'000'000);
}

// One frame at 48000 a second comes out as 20833 ns; `rate` must not be zero.
Nanoseconds framesToNs(std::int64_t frames, std::int64_t rate) {
  return static_cast<Nanoseconds>(static_cast<__int128>(frames) * 1'000'000'000 / rate);
}

}  // namespace kalbosh
