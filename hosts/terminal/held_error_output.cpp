/*
 * Swaps standard error for a memory file and later swaps it back, replaying what was caught. The
 * saved descriptor doubles as the flag that output is being held, so a second hold, or a release
 * without a hold, does nothing.
 */
#include "hosts/terminal/held_error_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "hosts/terminal/terminal_output.h"

namespace kalbosh {
namespace {

constexpr off_t kMostReplayed = off_t{64} * 1024;

std::atomic<int> gOriginal{-1};  // standard error as found, while held
int gKept = -1;                  // the memory file

}  // namespace

void holdErrorOutput() {
  if (gOriginal.load() >= 0 || !isatty(STDERR_FILENO)) return;
  const int kept = memfd_create("kalbosh-stderr", MFD_CLOEXEC);
  if (kept < 0) return;
  // The copy is numbered 3 or higher, clear of the standard descriptors.
  const int original = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (original < 0 || dup2(kept, STDERR_FILENO) < 0) {
    if (original >= 0) close(original);
    close(kept);
    return;
  }
  // Set before gOriginal, because a release that finds gOriginal set goes on to read gKept.
  gKept = kept;
  gOriginal.store(original);
}

void releaseErrorOutput() noexcept {
  // The exchange lets just one caller do the release.
  const int original = gOriginal.exchange(-1);
  if (original < 0) return;
  const int saved = errno;
  dup2(original, STDERR_FILENO);
  close(original);
  struct stat info {};
  // With 100 KiB kept, the replay starts at 36 KiB.
  off_t at = fstat(gKept, &info) == 0 && info.st_size > kMostReplayed ? info.st_size - kMostReplayed : 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = pread(gKept, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // A terminal that takes nothing does not hold up the end.
    const auto size = static_cast<std::size_t>(n);
    if (writeWithin(STDERR_FILENO, buffer, size, kRestoreDeadlineMs) < size) break;
    at += n;
  }
  close(gKept);
  gKept = -1;
  errno = saved;
}

}  // namespace kalbosh
