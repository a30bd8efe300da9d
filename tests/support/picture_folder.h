#pragma once
// A temporary folder with full-page pictures in the memory-image format, for tests that load them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "console/page.h"

namespace kalbosh::testing {

// The 4000 bytes of a page: character and attribute of each cell, row by row.
using PageBytes = std::array<std::uint8_t, kPageBytes>;

// A page whose cell (row, column) holds cell(row, column) = {character, attribute}.
inline PageBytes makePage(const std::function<std::pair<std::uint8_t, std::uint8_t>(int, int)>& cell) {
  PageBytes page{};
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      auto [ch, attr] = cell(r, c);
      const std::size_t at = cellOffset(r, c);
      page[at] = ch;
      page[at + 1] = attr;
    }
  return page;
}

class PictureFolder {
 public:
  PictureFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate =
          std::filesystem::temp_directory_path() / ("kalbosh-pictures-" + std::to_string(seed()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no temporary folder for pictures");
  }
  ~PictureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A 4007-byte file: header FD, segment B800, offset 0, length 4000, then the page.
  void write(const std::string& name, const PageBytes& page) const {
    std::ofstream out(path_ / name, std::ios::binary);
    const unsigned char header[7] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
    if (!out) throw std::runtime_error("cannot write picture " + name);
  }
  void remove(const std::string& name) const { std::filesystem::remove(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace kalbosh::testing
