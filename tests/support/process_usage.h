#pragma once
// What a running process costs, read from /proc: the CPU time and the wake-ups (voluntary
// context switches: each one a sleep the thread woke from) of all its threads or of its main
// thread alone.

#include <sys/types.h>

namespace kalbosh::testing {

struct ProcessUsage {
  double cpuSeconds = 0;
  long wakeUps = 0;
};

// The whole process, every thread together.
ProcessUsage usageOfProcess(pid_t pid);
// Its main thread only (the thread whose id is the process's).
ProcessUsage usageOfMainThread(pid_t pid);

}  // namespace kalbosh::testing
