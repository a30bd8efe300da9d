// Any bytes as a picture file. The loader must leave the text memory exactly as a small model of
// the memory-image format leaves it, raise the error the model raises, and store nothing outside
// the text memory: the memory is a heap block of its exact size, so a stray write is a
// heap-buffer-overflow, and it is loaded twice from two fillings that differ in every byte, so
// no write can hide by storing the byte that was already there.

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "console/console_error.h"
#include "console/memory_image.h"

namespace {

using Memory = std::array<std::uint8_t, 32768>;

void check(bool ok) {
  if (!ok) std::abort();
}

// The model: a 7-byte header (kind, segment, offset, length, little-endian), then payload byte i
// goes to segment * 16 + offset + i; only B8000..BFFFF is the text memory. A file that ends in
// the header or the payload raises 54, keeping what was stored before the end.
int modelLoad(const std::uint8_t* data, std::size_t size, Memory& memory) {
  if (size < 7) return 54;
  const std::uint64_t segment = data[1] + 256u * data[2];
  const std::uint64_t offset = data[3] + 256u * data[4];
  const std::uint64_t length = data[5] + 256u * data[6];
  for (std::uint64_t i = 0; i < length; ++i) {
    if (7 + i >= size) return 54;
    const std::uint64_t address = segment * 16 + offset + i;
    if (address >= 0xB8000 && address <= 0xBFFFF) memory[address - 0xB8000] = data[7 + i];
  }
  return 0;
}

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::error_code ec;
    const std::string base = tmp && *tmp                                     ? tmp
                             : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                             : "/tmp";
    std::string pattern = base + "/kalbosh-picture-fuzz-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr);
    return std::filesystem::path(pattern);
  }();
  return path;
}

void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr);
  check(size == 0 || std::fwrite(data, 1, size, f) == size);
  check(std::fclose(f) == 0);
}

// Two fillings of the memory that differ in every byte.
const std::array<Memory, 2>& fillings() {
  static const std::array<Memory, 2> both = [] {
    std::array<Memory, 2> f{};
    for (std::size_t i = 0; i < f[0].size(); ++i) {
      f[0][i] = static_cast<std::uint8_t>(i * 7 + 0x5A);
      f[1][i] = static_cast<std::uint8_t>(~f[0][i]);
    }
    return f;
  }();
  return both;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder();
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  writeFile(folder() / "picture.bsv", data, size);
  for (const Memory& filling : fillings()) {
    auto loaded = std::make_unique<Memory>(filling);
    Memory expected = *loaded;
    const int expectedError = modelLoad(data, size, expected);
    int error = 0;
    try {
      kalbosh::loadMemoryImage(folder(), "picture.bsv", *loaded);
    } catch (const kalbosh::ConsoleError& e) {
      error = e.number();
    }
    check(error == expectedError);
    check(*loaded == expected);
  }
  return 0;
}
