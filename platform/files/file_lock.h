#pragma once
// An exclusive lock held on a file for as long as the object lives (flock), so that processes
// that read, change and write a shared file take turns. The lock file is made when missing and
// left in place: removing it would let two processes lock two different files of one name.

#include <filesystem>
#include <string>

namespace kalbosh {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits until the lock on `path` is ours. False, with "FILE: reason" in `error`, when the file
  // cannot be made or locked.
  bool lock(const std::filesystem::path& path, std::string& error);
  void unlock();

 private:
  int fd_ = -1;
};

}  // namespace kalbosh
