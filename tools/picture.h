#pragma once
// One full text page as the picture files hold it: 2000 cells of character code and attribute,
// row by row, exactly as they lie in the colour text memory.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "console/page.h"

namespace kalbosh {

struct Picture {
  std::array<std::uint8_t, kPageBytes> cells{};  // character, attribute, character, ...
};

inline std::uint8_t glyphCode(const Picture& p, int row, int column) {
  return p.cells[cellOffset(row, column)];
}
inline std::uint8_t attribute(const Picture& p, int row, int column) {
  return p.cells[cellOffset(row, column) + 1];
}

// A picture file or source that cannot be read; the message says what is wrong with it.
struct PictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file that cannot be read at all; the message names it: "FILE: reason".
struct PictureFileUnreadable : PictureError {
  using PictureError::PictureError;
};

}  // namespace kalbosh
