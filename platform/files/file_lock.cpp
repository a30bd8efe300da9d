/*
 * Takes and releases an exclusive flock through one descriptor, stored in the object only once the
 * lock is held.
 */
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/shown_name.h"

namespace kalbosh {

FileLock::~FileLock() { unlock(); }

void FileLock::unlock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
  fd_ = -1;
}

bool FileLock::lock(const std::filesystem::path& path, std::string& error) {
  // The old lock must go first: flock ties a lock to the open file, so locking the same path again
  // through a new descriptor would wait on ourselves.
  unlock();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = shownName(path.string()) + ": " + std::strerror(errno);
    return false;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    error = shownName(path.string()) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace kalbosh
