/*
 * Supplies script bytes from a descriptor, a stream or memory and cuts them into numbered lines
 * inside one buffer of fixed size. ScriptLines asks its source for more only when the buffer holds
 * no whole line, and takes an answer of 0 bytes as the end until it is rewound.
 */
#include "hosts/headless/script_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>

namespace kalbosh {

std::size_t FileScriptSource::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw ScriptReadError{std::strerror(errno)};
  }
}

bool FileScriptSource::rewind() {
  struct stat st {};
  return fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd_, 0, SEEK_SET) == 0;
}

std::size_t StreamScriptSource::read(char* into, std::size_t size) {
  in_.read(into, static_cast<std::streamsize>(size));
  // A short read at the end sets the fail bit too, so only the bad bit counts as an error.
  if (in_.bad()) throw ScriptReadError{"the stream cannot be read"};
  return static_cast<std::size_t>(in_.gcount());
}

bool StreamScriptSource::rewind() {
  // The fail bit left by reading to the end would make seekg do nothing, so it is cleared first.
  in_.clear();
  in_.seekg(0);
  const bool back = !in_.fail();
  in_.clear();
  return back;
}

std::size_t TextScriptSource::read(char* into, std::size_t size) {
  const std::size_t n = std::min(size, text_.size() - at_);
  std::memcpy(into, text_.data() + at_, n);
  at_ += n;
  return n;
}

// At most 8192 bytes are pending at a refill, so half the buffer is free and a read of 0 can only
// mean the end.
ScriptLines::ScriptLines(ScriptSource& source) : source_(source), buffer_(2 * kMaxScriptLineBytes) {}

std::optional<std::string_view> ScriptLines::next() {
  for (;;) {
    const char* from = buffer_.data() + start_;
    const char* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
    const std::size_t length = feed ? static_cast<std::size_t>(feed - from) : end_ - start_;
    // Tested with or without a line feed in sight, so a line that never ends is stopped as well.
    if (length > kMaxScriptLineBytes)
      throw ScriptError{number_ + 1,
                        "the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes"};
    if (feed || (atEnd_ && length > 0)) {
      ++number_;
      start_ += length + (feed ? 1 : 0);
      return std::string_view(from, length);
    }
    if (atEnd_) return std::nullopt;
    // The start of a line is kept and the rest of the buffer filled behind it.
    std::memmove(buffer_.data(), from, length);
    start_ = 0;
    end_ = length;
    const std::size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) atEnd_ = true;
    end_ += n;
  }
}

bool ScriptLines::rewind() {
  if (!source_.rewind()) return false;
  start_ = end_ = 0;
  atEnd_ = false;
  number_ = 0;
  return true;
}

}  // namespace kalbosh
