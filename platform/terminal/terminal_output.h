#pragma once
// Getting bytes to the terminal: one loop per frame that survives partial writes, interrupted
// writes and a non-blocking descriptor, and gives up on a terminal that is gone or stuck.

#include <string_view>

namespace kalbosh {

enum class WriteOutcome { written, gone, interrupted };

// Writes all of `bytes` to fd. `interrupted` when a signal asks the program to end (the rest is
// not written); `gone` on EIO, EPIPE or output blocked for longer than a few seconds.
WriteOutcome writeAll(int fd, std::string_view bytes, bool (*shouldStop)() = nullptr);

}  // namespace kalbosh
