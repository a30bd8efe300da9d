#pragma once
// Writing picture files in the memory-image format for tests.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kalbosh::testing {

struct ImageHeader {
  std::uint8_t kind = 0xFD;
  std::uint16_t segment = 0xB800;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
};

// The 7 header bytes followed by the payload, exactly as given (the header's length is not
// checked against the payload, so that short and long files can be made).
void writeMemoryImage(const std::filesystem::path& file, const ImageHeader& header,
                      const std::vector<std::uint8_t>& payload);

// Any bytes at all, for files that end inside the header.
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A full-page picture (segment B800, offset 0, length 4000) whose cell at row r, column c
// holds the character charAt(r, c) and the attribute attrAt(r, c).
void writePagePicture(const std::filesystem::path& file, std::uint8_t (*charAt)(int row, int column),
                      std::uint8_t (*attrAt)(int row, int column));

// The payload of a page picture whose every cell is `character` in `attribute`.
std::vector<std::uint8_t> uniformCells(std::size_t cells, std::uint8_t character, std::uint8_t attribute);

}  // namespace kalbosh::testing
