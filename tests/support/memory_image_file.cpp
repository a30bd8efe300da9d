/*
 * Builds picture files for tests in memory and writes them in one go. writePagePicture() makes the
 * cells and passes them to writeMemoryImage(), which puts the header in front and leaves the
 * writing to writeBytes().
 */
#include "tests/support/memory_image_file.h"

#include <fstream>
#include <stdexcept>

namespace kalbosh::testing {

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps bytes equal to a line break from being translated on some platforms.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this check covers both opening and writing.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeMemoryImage(const std::filesystem::path& file, const ImageHeader& h,
                      const std::vector<std::uint8_t>& payload) {
  // Words go low byte first whatever the host's byte order: 0xB800 becomes 00 B8, and 4000 becomes
  // A0 0F.
  std::vector<std::uint8_t> bytes{h.kind,
                                  static_cast<std::uint8_t>(h.segment & 0xFF),
                                  static_cast<std::uint8_t>(h.segment >> 8),
                                  static_cast<std::uint8_t>(h.offset & 0xFF),
                                  static_cast<std::uint8_t>(h.offset >> 8),
                                  static_cast<std::uint8_t>(h.length & 0xFF),
                                  static_cast<std::uint8_t>(h.length >> 8)};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  writeBytes(file, bytes);
}

void writePagePicture(const std::filesystem::path& file, std::uint8_t (*charAt)(int, int),
                      std::uint8_t (*attrAt)(int, int)) {
  std::vector<std::uint8_t> payload;
  payload.reserve(4000);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      payload.push_back(charAt(r, c));
      payload.push_back(attrAt(r, c));
    }
  writeMemoryImage(file, ImageHeader{0xFD, 0xB800, 0, 4000}, payload);
}

// The size counts cells, not bytes: 2000 cells give a payload of 4000.
std::vector<std::uint8_t> uniformCells(std::size_t cells, std::uint8_t character, std::uint8_t attribute) {
  std::vector<std::uint8_t> payload;
  payload.reserve(cells * 2);
  for (std::size_t i = 0; i < cells; ++i) {
    payload.push_back(character);
    payload.push_back(attribute);
  }
  return payload;
}

}  // namespace kalbosh::testing
