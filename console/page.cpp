/*
 * Puts bytes into the text page and moves the cursor with them. Text goes from printText to
 * writeChar, which either stores a glyph with the current attribute or obeys a control code, and
 * turns to lineBreak when a row ends. A glyph in column 80 leaves the cursor at 81, and the wrap
 * happens only when another glyph comes.
 */
#include "console/page.h"

#include <algorithm>
#include <cstring>

namespace kalbosh {

namespace {

constexpr int kScrollRows = 24;
constexpr std::size_t kRowBytes = std::size_t{kColumns} * 2;

void blankRow(Page& p, int row) {
  for (int c = 1; c <= kColumns; ++c) {
    cellChar(p, row, c) = ' ';
    cellAttr(p, row, c) = p.attribute;
  }
}

}  // namespace

void scrollUp(Page& p) {
  std::memmove(p.memory.data(), p.memory.data() + kRowBytes, kRowBytes * (kScrollRows - 1));
  blankRow(p, kScrollRows);
}

void lineBreak(Page& p) {
  p.column = 1;
  if (p.row < kScrollRows) {
    ++p.row;
  } else {
    // A break on row 25 also scrolls rows 1 to 24 and takes the cursor up to row 24.
    scrollUp(p);
    p.row = kScrollRows;
  }
}

void clearPage(Page& p) {
  for (int r = 1; r <= kRows; ++r) blankRow(p, r);
  p.row = 1;
  p.column = 1;
}

void writeChar(Page& p, std::uint8_t code) {
  switch (code) {
    case 7:  // the beep: the game never prints it, and a stray one should not sound
      return;
    case 9: {  // blanks up to the next tab stop (9, 17, 25, ...)
      // At least one blank is written: column 9 leads to 17, while 73 stops at 81 with the wrap
      // pending.
      do writeChar(p, ' ');
      while (p.column <= kColumns && (p.column - 1) % 8 != 0);
      return;
    }
    case 10:
    case 13:
      lineBreak(p);
      return;
    case 11:
      p.row = 1;
      p.column = 1;
      return;
    case 12:
      clearPage(p);
      return;
    case 28:
      if (p.column < kColumns) ++p.column;
      return;
    case 29:
      if (p.column > 1) p.column = std::min(p.column - 1, kColumns);
      return;
    case 30:
      if (p.row > 1) --p.row;
      return;
    case 31:
      if (p.row < kRows) ++p.row;
      return;
    default:
      break;
  }
  if (p.column == kPendingWrapColumn) lineBreak(p);
  cellChar(p, p.row, p.column) = code;
  cellAttr(p, p.row, p.column) = p.attribute;
  ++p.column;
}

void printText(Page& p, std::string_view text) {
  if (text.empty()) return;
  // From column 75 six cells are free, so a seven-byte text starts on the next row.
  const int free = kColumns - (p.column - 1);
  if (static_cast<int>(text.size()) > free && p.column != 1) lineBreak(p);
  for (char c : text) writeChar(p, static_cast<std::uint8_t>(c));
}

bool anyCellBlinks(const Page& p) {
  for (std::size_t i = 1; i < kPageBytes; i += 2)
    if (p.memory[i] & 0x80) return true;
  return false;
}

int reportedRow(const Page& p) {
  if (p.column != kPendingWrapColumn) return p.row;
  return p.row < kScrollRows ? p.row + 1 : kScrollRows;
}

int reportedColumn(const Page& p) { return p.column == kPendingWrapColumn ? 1 : p.column; }

}  // namespace kalbosh
