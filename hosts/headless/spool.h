#pragma once
// Bytes a run keeps for a later command, in memory that does not grow with them: the first few
// kilobytes in memory, the rest in an unnamed temporary file, gone with the process.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kalbosh {

class Spool {
 public:
  // `heldBytes`: how much stays in memory before it goes to the file.
  explicit Spool(std::size_t heldBytes = std::size_t{64} * 1024) : heldBytes_(heldBytes) {}
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Where no temporary file can be made or written (no temporary folder, a full disk), the
  // bytes stay in memory: the run's outputs come first.
  void append(const void* bytes, std::size_t size);
  void clear();
  bool empty() const { return spilled_ == 0 && held_.empty(); }

  // The bytes kept, from the first, a piece at a time.
  class Reader {
   public:
    explicit Reader(const Spool& spool) : spool_(spool) {}
    // Up to `size` bytes into `into`: how many, 0 after the last.
    std::size_t read(char* into, std::size_t size);

   private:
    const Spool& spool_;
    std::uint64_t at_ = 0;
  };

 private:
  void spill();

  std::size_t heldBytes_;
  std::vector<char> held_;     // the bytes after those in the file
  int file_ = -1;              // -1: none yet, or none to be had
  bool fileFailed_ = false;    // the file could not be made or written: memory only from then on
  std::uint64_t spilled_ = 0;  // bytes in the file
};

}  // namespace kalbosh
