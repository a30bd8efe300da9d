#pragma once
// Loading a picture in the memory-image format straight into the colour text memory.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/page.h"

namespace kalbosh {

// The header: the kind byte, then segment, offset and length as little-endian words.
inline constexpr std::size_t kMemoryImageHeaderBytes = 7;
inline constexpr std::uint8_t kMemoryImageKind = 0xFD;
inline constexpr std::uint16_t kColourTextSegment = 0xB800;
inline constexpr std::uint32_t kColourTextBase = 0xB8000;  // first address of the text memory

// Finds `name` in `directory` regardless of letter case; an exact match wins.
std::filesystem::path findFileIgnoringCase(const std::filesystem::path& directory, const std::string& name);

// Loads the file into memory: bytes addressed inside B8000..BFFFF are stored as they arrive,
// all others dropped. Raises 52, 53, 54, 70, 75 or 76.
void loadMemoryImage(const std::filesystem::path& directory, const std::string& name,
                     std::array<std::uint8_t, kVideoMemoryBytes>& memory);

// A file built into the program, as its name and its bytes.
struct BuiltInFile {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// Stores a picture file held in memory as loadMemoryImage stores one read from disk, raising 54
// where the file ends short.
void storeMemoryImage(std::span<const std::uint8_t> file,
                      std::array<std::uint8_t, kVideoMemoryBytes>& memory);

// The file of `files` named `name` in any letter case (an exact match wins); null if none is.
const BuiltInFile* findBuiltInFile(const std::vector<BuiltInFile>& files, std::string_view name);

}  // namespace kalbosh
