/*
 * Breaks the real-time clock down into local time, cutting nanoseconds to hundredths: 999,999,999
 * gives 99.
 */
#include "platform/clock/time_of_day.h"

#include <ctime>

namespace kalbosh {

TimeOfDay localTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
}

}  // namespace kalbosh
