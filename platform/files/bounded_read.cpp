/*
 * Reads the start of a file into a buffer sized to the limit up front, then cuts the buffer to
 * what arrived.
 */
#include "platform/files/bounded_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/shown_name.h"

namespace kalbosh {

bool readFileUpTo(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                  std::string& error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = shownName(path.string()) + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(limit);
  std::size_t got = 0;
  int err = 0;
  // A read may return less than asked, so this goes on until the limit, the end (0) or an error;
  // reaching the limit is success.
  while (got < limit) {
    const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    // Kept here because close() may change errno.
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (err != 0) {
    error = shownName(path.string()) + ": " + std::strerror(err);
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace kalbosh
