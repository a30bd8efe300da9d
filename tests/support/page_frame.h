#pragma once
// A page with a screen view over it, for the tests of what shows a page: every cell one character
// in one attribute, the default palette, and the cursor in its pending wrap after the last cell,
// so that a renderer has no next cell to prepare for. A copy views its own page.

#include <array>
#include <cstdint>

#include "console/page.h"
#include "console/ports.h"

namespace kalbosh::testing {

struct PageFrame {
  std::array<std::uint8_t, kPageBytes> page{};
  ScreenView view;

  explicit PageFrame(std::uint8_t attribute = 0x07, std::uint8_t code = ' ');
  PageFrame(const PageFrame& other);
  PageFrame& operator=(const PageFrame& other);
  ~PageFrame() = default;
  void put(int row, int column, std::uint8_t code, std::uint8_t attribute);  // 1-based
};

}  // namespace kalbosh::testing
