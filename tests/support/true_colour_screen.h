#pragma once
// A small terminal for tests: it takes what the terminal renderer sends in 24-bit colour and
// keeps what each cell shows, its background and foreground colour and its glyph.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh::testing {

struct TerminalCell {
  std::uint32_t fg = 0xAAAAAA, bg = 0;  // 0xRRGGBB
  char32_t glyph = U' ';
};

class TrueColourScreen {
 public:
  TrueColourScreen(int rows, int columns);
  // Takes bytes; a sequence it does not know is recorded in unknown().
  void feed(std::string_view bytes);
  const TerminalCell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }  // 0-based
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  void sgr(const std::string& params);
  void put(char32_t glyph);

  int rows_, columns_;
  std::vector<TerminalCell> cells_;
  int row_ = 0, column_ = 0;
  std::uint32_t fg_ = 0xAAAAAA, bg_ = 0;
  std::string pending_;  // an unfinished sequence or UTF-8 character
  std::vector<std::string> unknown_;
};

}  // namespace kalbosh::testing
