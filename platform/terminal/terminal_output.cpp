#include "platform/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kalbosh {

namespace {
// A terminal that takes nothing for this long is not coming back.
constexpr int kBlockedTimeoutMs = 5000;
}  // namespace

WriteOutcome writeAll(int fd, std::string_view bytes, bool (*shouldStop)()) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (shouldStop && shouldStop()) return WriteOutcome::interrupted;
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int r = poll(&p, 1, kBlockedTimeoutMs);
      if (r == 0 || (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))) return WriteOutcome::gone;
      continue;
    }
    return WriteOutcome::gone;  // EIO, EPIPE, or a write of nothing
  }
  return WriteOutcome::written;
}

}  // namespace kalbosh
