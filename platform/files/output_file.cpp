/*
 * Writes a file through one descriptor that leads either to a temporary file beside the target or
 * straight to a pipe or device; an empty temporary_ marks the second case. The order is open,
 * write as often as needed, optionally sync, then commit. Failures in these steps go through one
 * helper that forms the message and drops the descriptor and the temporary file, so later writes
 * fail with EBADF until the next open.
 */
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files/shown_name.h"

namespace kalbosh {

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// `err` comes in as a value because the close and unlink in discard() may overwrite errno.
bool OutputFile::fail(std::string& error, int err) {
  error = shownName(shown_.string()) + ": " + std::strerror(err);
  discard();
  return false;
}

bool OutputFile::open(const std::filesystem::path& path, std::string& error) {
  discard();
  synced_ = false;
  shown_ = path;
  target_ = path;
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    // A pipe, a FIFO, a device: read as it comes, so written as it goes.
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ >= 0 || fail(error, errno);
  }
  std::error_code ec;
  // A symbolic link stays a link: the file it leads to is the one replaced.
  if (exists && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
    target_ = std::filesystem::canonical(path, ec);
  if (ec) return fail(error, ec.value());
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  // Created as any new file is (the umask applies); a file replaced passes on its permissions.
  static std::atomic<unsigned> attempt{0};
  // O_EXCL refuses a name that exists, so another writer's file is not opened; only that refusal
  // (EEXIST) is worth another number. For "a.png" in process 812 the first name can be
  // ".a.png.812.1".
  for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
    temporary_ = folder / ("." + target_.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(++attempt));
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int err = errno;
    temporary_.clear();  // not ours to remove
    return fail(error, err);
  }
  // Without this a target of mode 0600 would be replaced by one of 0644 under umask 022; fchmod is
  // not subject to the umask.
  if (exists && ::fchmod(fd_, info.st_mode & 07777) != 0) return fail(error, errno);
  return true;
}

bool OutputFile::write(const void* data, std::size_t size, std::string& error) {
  if (fd_ < 0) return fail(error, EBADF);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(error, errno);
    // A count of zero sets no errno, and without this the loop could spin.
    if (n == 0) return fail(error, EIO);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::sync(std::string& error) {
  if (fd_ < 0) return fail(error, EBADF);
  if (::fsync(fd_) != 0 && errno != EINVAL) return fail(error, errno);  // EINVAL: a pipe, say
  synced_ = true;
  return true;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) return fail(error, EBADF);
  const int fd = fd_;
  // Given up before close(), so that discard() after a failure cannot close the same number twice.
  fd_ = -1;
  if (::close(fd) != 0) return fail(error, errno);
  if (temporary_.empty()) return true;
  // Lying in the target's own folder lets the temporary file replace it in one step, where a
  // rename across file systems would fail.
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(error, errno);
  // The temporary name is gone now; a failure below reports an error but leaves the new file in
  // place.
  temporary_.clear();
  if (synced_) {
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool done = dir >= 0 && (::fsync(dir) == 0 || errno == EINVAL);
    const int err = errno;
    if (dir >= 0) ::close(dir);
    if (!done) return fail(error, err);
  }
  return true;
}

bool isTemporaryFileOf(const std::filesystem::path& name, const std::filesystem::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  const std::string n = name.filename().string();
  if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) return false;
  // PID.ATTEMPT
  const std::string rest = n.substr(prefix.size());
  const std::size_t dot = rest.find('.');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return dot != std::string::npos && digits(rest.substr(0, dot)) && digits(rest.substr(dot + 1));
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
  OutputFile file;
  return file.open(path, error) && file.write(bytes.data(), bytes.size(), error) && file.commit(error);
}

}  // namespace kalbosh
