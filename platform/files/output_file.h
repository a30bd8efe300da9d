#pragma once
// A file written whole or not at all. A regular file (or a new one) is written beside its target
// under a temporary name and renamed over it only once every byte is in, so that a failed write
// (a full disk, a size limit) leaves the file that was there as it was; anything else (a pipe, a
// FIFO, a terminal, /dev/stdout) is written straight through, as it is read as it comes.
//
// The writers of the programs' files (PNG, WAV, pictures and their sources) all say what went
// wrong the same way: false, with "FILE: reason" in `error`.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kalbosh {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // a file never committed is not left behind, and the target keeps its bytes
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open(const std::filesystem::path& path, std::string& error);
  bool write(const void* data, std::size_t size, std::string& error);
  // Puts what is written on the disk (fsync), for a file that must survive a crash whole: the
  // commit after it then syncs the folder too, so that the rename survives as well.
  bool sync(std::string& error);
  // Puts the whole file in place of the target.
  bool commit(std::string& error);

 private:
  bool fail(std::string& error, int err);
  void discard();

  std::filesystem::path shown_;      // the name as given, for messages
  std::filesystem::path target_;     // the file replaced, symbolic links followed
  std::filesystem::path temporary_;  // beside it; empty when written straight through
  int fd_ = -1;
  bool synced_ = false;
};

// Whether `name` is the name of a temporary file an OutputFile writes beside `target` (one that a
// process killed while writing would leave behind).
bool isTemporaryFileOf(const std::filesystem::path& name, const std::filesystem::path& target);

// The whole of `bytes` as the file at `path`.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                    std::string& error);

}  // namespace kalbosh
