#include "hosts/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

namespace {

// A pty that says it is writable may still refuse a big write while a few bytes fit: the write
// is halved until something goes in, rather than polling in a circle.
constexpr std::size_t kSmallestWrite = 1;

// Non-blocking for the length of one write() only, so that nothing waits inside write() where a
// signal taken by another thread could not reach it, and so that the flag, which the terminal's
// other users share, is never left on by a program killed while it waits for room.
ssize_t writeNonBlocking(int fd, const char* data, std::size_t size) noexcept {
  const int flags = fcntl(fd, F_GETFL);
  const bool set = flags >= 0 && !(flags & O_NONBLOCK);
  if (set) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = write(fd, data, size);
  const int error = errno;
  if (set) fcntl(fd, F_SETFL, flags);
  errno = error;
  return n;
}

bool hungUp(short revents) { return revents & (POLLERR | POLLHUP | POLLNVAL); }

// What one write came to.
enum class Tried { wrote, interruptedBySignal, full, gone };

Tried tryWrite(int fd, std::string_view bytes, std::size_t& wrote) {
  const ssize_t n = writeNonBlocking(fd, bytes.data(), bytes.size());
  if (n > 0) {
    wrote = static_cast<std::size_t>(n);
    return Tried::wrote;
  }
  if (n < 0 && errno == EINTR) return Tried::interruptedBySignal;
  if (n < 0 && wouldBlock(errno)) return Tried::full;
  return Tried::gone;  // EIO, EPIPE, or a write of nothing
}

void drain(int fd) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
}

// Slow is not gone: waits for room, a signal or keys, for as long as it takes, and serves what
// came. Only a terminal that claims room and takes not one byte gets a pause, not a busy loop.
// `saidWritable`: whether the terminal last claimed room. False when the terminal is gone.
bool waitForRoom(int fd, const WriteWait& wait, bool& saidWritable) {
  pollfd p[3] = {{fd, POLLOUT, 0}, {wait.wakeFd, POLLIN, 0}, {wait.inputFd, POLLIN, 0}};
  const int r = poll(p, 3, saidWritable ? 20 : -1);
  if (r < 0 && errno != EINTR) return false;
  if (r <= 0) return true;
  if (hungUp(p[0].revents)) return false;
  if (p[1].revents & POLLIN) drain(wait.wakeFd);
  if ((p[2].revents & (POLLIN | POLLHUP | POLLERR)) && wait.readInput) wait.readInput();
  saidWritable = p[0].revents & POLLOUT;
  return true;
}

}  // namespace

WriteOutcome writeAll(int fd, std::string_view bytes, const WriteWait& wait) {
  std::size_t done = 0;
  std::size_t chunk = bytes.size();
  bool saidWritable = false;
  while (done < bytes.size()) {
    if (wait.stop && wait.stop()) return WriteOutcome::interrupted;
    std::size_t wrote = 0;
    switch (tryWrite(fd, bytes.substr(done, chunk), wrote)) {
      case Tried::wrote:
        done += wrote;
        chunk = bytes.size();
        saidWritable = false;
        break;
      case Tried::interruptedBySignal:
        break;
      case Tried::full:
        if (saidWritable && chunk > kSmallestWrite)
          chunk = std::max(kSmallestWrite, chunk / 2);
        else if (!waitForRoom(fd, wait, saidWritable))
          return WriteOutcome::gone;
        break;
      case Tried::gone:
        return WriteOutcome::gone;
    }
  }
  return WriteOutcome::written;
}

std::size_t writeWithin(int fd, const char* data, std::size_t size, int deadlineMs, int flagsAfter) noexcept {
  const int saved = errno;
  const std::int64_t endMs = monotonicNs() / 1'000'000 + deadlineMs;
  std::size_t done = 0;
  std::size_t chunk = size;
  while (done < size) {
    ssize_t n = writeNonBlocking(fd, data + done, std::min(chunk, size - done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      chunk = size;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || !wouldBlock(errno)) break;  // gone: nothing more to do
    if (chunk > kSmallestWrite) {
      chunk = std::max(kSmallestWrite, chunk / 2);
      continue;
    }
    const std::int64_t leftMs = endMs - monotonicNs() / 1'000'000;
    if (leftMs <= 0) break;
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, static_cast<int>(std::min<std::int64_t>(leftMs, 20)));
    if (r > 0 && hungUp(p.revents)) break;
    if (r > 0) chunk = size;
  }
  if (flagsAfter >= 0) fcntl(fd, F_SETFL, flagsAfter);
  errno = saved;
  return done;
}

}  // namespace kalbosh
