#pragma once
// Getting bytes to the terminal. A frame waits for a slow terminal as long as it exists, while
// signals and keys are still served; the hand-back never waits longer than a short deadline,
// so that nothing can keep the program from ending.

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string_view>

namespace kalbosh {

enum class WriteOutcome { written, gone, interrupted };

// What a write does while the terminal takes nothing.
struct WriteWait {
  int wakeFd = -1;                  // readable when a signal came (drained here): `stop` is asked again
  int inputFd = -1;                 // readable when keys came: `readInput` takes them
  std::function<bool()> stop;       // true ends the write, the rest unwritten
  std::function<void()> readInput;  // may throw; the descriptor's flags are put back
};

// Writes all of `bytes` to fd. `interrupted` when `stop` says so; `gone` on a hang-up, EIO or
// EPIPE. A terminal that is only slow (EAGAIN) is waited for, without limit.
WriteOutcome writeAll(int fd, std::string_view bytes, const WriteWait& wait = {});

// A read or write that would have waited (EAGAIN; EWOULDBLOCK, which is the same code on Linux).
constexpr bool wouldBlock(int error) {
#if EWOULDBLOCK == EAGAIN
  return error == EAGAIN;
#else
  return error == EAGAIN || error == EWOULDBLOCK;
#endif
}

// How long a hand-back may wait for the terminal before it gives up on the rest.
inline constexpr int kRestoreDeadlineMs = 300;

// Writes what the terminal takes within `deadlineMs`; returns how many bytes that was. The
// descriptor's flags are set to `flagsAfter` at the end (-1: as they were). Async-signal-safe.
std::size_t writeWithin(int fd, const char* data, std::size_t size, int deadlineMs,
                        int flagsAfter = -1) noexcept;

}  // namespace kalbosh
