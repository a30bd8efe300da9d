#pragma once
// PNG files read back by an independent decoder (Python's zlib, through png_decode.py), so a
// test does not check the encoder against itself.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kalbosh::testing {

struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width x height pixels, top row first, 3 bytes each
  std::string error;              // empty when the file was read
};

DecodedPng decodePng(const std::filesystem::path& png);

// The RGB bytes of an RGBA raster (alpha left out), to compare with a decoded file.
std::vector<std::uint8_t> rgbOf(const std::uint8_t* rgba, std::size_t pixels);

}  // namespace kalbosh::testing
