#pragma once
// Picture files in the memory-image format: header FD, segment B800, offset 0, length 4000, then
// the page's 4000 bytes; 4007 bytes in all.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "console/memory_image.h"
#include "tools/picture.h"

namespace kalbosh {

inline constexpr std::size_t kPictureFileBytes = kMemoryImageHeaderBytes + kPageBytes;

std::vector<std::uint8_t> encodePictureFile(const Picture& picture);

// Accepts only a file that fills exactly the visible page; anything else raises PictureError.
Picture decodePictureFile(std::span<const std::uint8_t> bytes);

// Reads at most one byte more than a picture file has. A file that cannot be read raises
// PictureFileUnreadable ("FILE: reason"), one that is no picture file PictureError.
Picture readPictureFile(const std::filesystem::path& path);
// Written whole or not at all; false with "FILE: reason" in `error` when it cannot be written.
bool writePictureFile(const std::filesystem::path& path, const Picture& picture, std::string& error);

}  // namespace kalbosh
