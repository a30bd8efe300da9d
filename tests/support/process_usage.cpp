/*
 * Reads CPU time and voluntary context switches from the text files in /proc. A file that cannot
 * be opened counts as 0, as when a thread has ended in the meantime.
 */
#include "tests/support/process_usage.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kalbosh::testing {
namespace {

double cpuSecondsIn(const std::string& statFile) {
  FILE* f = std::fopen(statFile.c_str(), "r");
  if (!f) return 0;
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');  // the name may hold spaces and brackets
  if (!p) return 0;
  unsigned long utime = 0, stime = 0;
  // Starts at the state letter after the bracket and skips eleven fields to reach user and system
  // time, both in clock ticks.
  std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long wakeUpsIn(const std::string& statusFile) {
  FILE* f = std::fopen(statusFile.c_str(), "r");
  if (!f) return 0;
  char line[256];
  long n = 0;
  // The pattern must match from the start of the line, so the nonvoluntary count is not taken.
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
  std::fclose(f);
  return n;
}

}  // namespace

ProcessUsage usageOfProcess(pid_t pid) {
  const std::string self = "/proc/" + std::to_string(pid);
  ProcessUsage usage;
  // The process's stat file already sums CPU time over its threads, but a status file counts the
  // switches of one thread, so those are added up per task.
  usage.cpuSeconds = cpuSecondsIn(self + "/stat");
  DIR* d = opendir((self + "/task").c_str());
  if (!d) return usage;
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') usage.wakeUps += wakeUpsIn(self + "/task/" + e->d_name + "/status");
  closedir(d);
  return usage;
}

ProcessUsage usageOfMainThread(pid_t pid) {
  const std::string thread = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
  return {cpuSecondsIn(thread + "/stat"), wakeUpsIn(thread + "/status")};
}

}  // namespace kalbosh::testing
