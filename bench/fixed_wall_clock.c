/* For LD_PRELOAD: the wall clock always reads 12:00:00.50 of the first day of 1970 (with TZ=UTC,
 * that time of day), so the game's first secret word, seeded from the time of day, is known to
 * the bench that starts it. Every other clock runs as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

int clock_gettime(clockid_t id, struct timespec* ts) {
  static int (*real)(clockid_t, struct timespec*);
  if (id == CLOCK_REALTIME) {
    ts->tv_sec = 12 * 3600;
    ts->tv_nsec = 500000000;
    return 0;
  }
  if (!real) real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
  return real(id, ts);
}
