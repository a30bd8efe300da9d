#include "hosts/headless/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kalbosh {
namespace {

// An unnamed file in the temporary folder: O_TMPFILE where the file system has it, else a named
// one removed at once.
int unnamedTemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  const std::string dir = folder && *folder ? folder : "/tmp";
  const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = dir + "/kalbosh-headless-XXXXXX";
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) unlink(pattern.c_str());
  return named;
}

bool writeAllAt(int fd, const char* bytes, std::size_t size, std::uint64_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    const auto written = static_cast<std::size_t>(n);
    bytes += written;
    size -= written;
    at += written;
  }
  return true;
}

}  // namespace

Spool::~Spool() {
  if (file_ >= 0) close(file_);
}

void Spool::append(const void* bytes, std::size_t size) {
  const auto* from = static_cast<const char*>(bytes);
  held_.insert(held_.end(), from, from + size);
  if (held_.size() >= heldBytes_ && !fileFailed_) spill();
}

void Spool::spill() {
  if (file_ < 0) file_ = unnamedTemporaryFile();
  if (file_ >= 0 && writeAllAt(file_, held_.data(), held_.size(), spilled_)) {
    spilled_ += held_.size();
    held_.clear();
    return;
  }
  fileFailed_ = true;
}

void Spool::clear() {
  held_.clear();
  // The disk is given back; where it cannot be, the old bytes are only written over.
  if (spilled_ > 0 && ftruncate(file_, 0) != 0) spilled_ = 0;
  spilled_ = 0;
}

std::size_t Spool::Reader::read(char* into, std::size_t size) {
  if (at_ < spool_.spilled_) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, spool_.spilled_ - at_));
    ssize_t n = 0;
    do n = pread(spool_.file_, into, wanted, static_cast<off_t>(at_));
    while (n < 0 && errno == EINTR);
    // A file that cannot be read back is cut short there: what follows it is still given.
    const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    at_ = got > 0 ? at_ + got : spool_.spilled_;
    if (got > 0) return got;
  }
  const std::uint64_t inHeld = at_ - spool_.spilled_;
  if (inHeld >= spool_.held_.size()) return 0;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, spool_.held_.size() - inHeld));
  std::memcpy(into, spool_.held_.data() + inHeld, n);
  at_ += n;
  return n;
}

}  // namespace kalbosh
