#pragma once
// The colour text memory with its visible 80x25 page, the cursor with its pending wrap, the
// current colours and the palette, and the rules by which text is written, wrapped and scrolled.

#include <array>
#include <cstdint>
#include <string_view>

#include "console/ports.h"

namespace kalbosh {

inline constexpr std::size_t kVideoMemoryBytes = 32768;  // B8000..BFFFF
inline constexpr int kPendingWrapColumn = 81;

inline constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                 56, 57, 58, 59, 60, 61, 62, 63};

struct Page {
  std::array<std::uint8_t, kVideoMemoryBytes> memory{};  // first kPageBytes are the visible page
  int row = 1;                                           // 1..25
  int column = 1;                                        // 1..80, or 81 in the pending wrap
  int foreground = 7;                                    // 0..31
  int background = 0;                                    // 0..15
  std::uint8_t attribute = 7;
  std::array<std::uint8_t, 16> palette = kDefaultPalette;
};

// Attribute byte of a foreground 0..31 and background 0..15.
constexpr std::uint8_t attributeOf(int foreground, int background) {
  return static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 + (foreground >= 16 ? 128 : 0));
}

// Where the character of the cell at row 1..25, column 1..80 lies in the page's memory.
constexpr std::size_t cellOffset(int row, int column) {
  return (static_cast<std::size_t>(row - 1) * kColumns + static_cast<std::size_t>(column - 1)) * 2;
}
inline std::uint8_t& cellChar(Page& p, int row, int column) { return p.memory[cellOffset(row, column)]; }
inline std::uint8_t& cellAttr(Page& p, int row, int column) { return p.memory[cellOffset(row, column) + 1]; }
inline std::uint8_t cellChar(const Page& p, int row, int column) { return p.memory[cellOffset(row, column)]; }
inline std::uint8_t cellAttr(const Page& p, int row, int column) {
  return p.memory[cellOffset(row, column) + 1];
}

// Rows 1..24 up by one, row 24 blank in the current attribute; row 25 stays.
void scrollUp(Page& p);
void lineBreak(Page& p);
// One byte at the cursor: a glyph, or one of the control codes 7, 9-13, 28-31.
void writeChar(Page& p, std::uint8_t code);
// The fit rule, then the characters one by one.
void printText(Page& p, std::string_view text);
void clearPage(Page& p);  // blanks in the current attribute, cursor home
// Whether any cell of the visible page has its blink bit set.
bool anyCellBlinks(const Page& p);
// Where the next character goes; in the pending wrap the start of the next row.
int reportedRow(const Page& p);
int reportedColumn(const Page& p);

}  // namespace kalbosh
