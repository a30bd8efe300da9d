#pragma once
// PNG files from pixels with nothing but the standard library: zlib data made with deflate's
// fixed codes over matches found by hashing, chunks with their CRC-32. No I/O.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kalbosh {

// CRC-32 as PNG and zip use it (reflected polynomial EDB88320), continued from `crc`.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

// Adler-32, the check of a zlib stream.
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

// A zlib stream (RFC 1950) of the data, one deflate block with the fixed codes.
std::vector<std::uint8_t> zlibCompress(const std::uint8_t* data, std::size_t size);

// An 8-bit RGB PNG of `width` x `height` pixels given as RGBA bytes, top row first; alpha is
// left out, since the screen is opaque.
std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height);

}  // namespace kalbosh
