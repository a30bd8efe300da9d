/*
 * Plays a byte stream onto a grid of cells as a terminal would: cursor moves, clears, 24-bit
 * colours and text. feed tells what it is inside from pending_ alone: empty means plain text, a
 * leading ESC means a sequence, anything else an unfinished UTF-8 character, so input may be split
 * at any byte. The cursor and current colours persist between calls, and put and the clear stamp
 * those colours into cells.
 */
#include "tests/support/true_colour_screen.h"

#include <sstream>

namespace kalbosh::testing {

TrueColourScreen::TrueColourScreen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

// Leaves column_ equal to columns_ after a row's last cell, so a full row does not move the cursor
// down until another glyph comes. Nothing scrolls: a wrap on the bottom row writes over that same
// row.
void TrueColourScreen::put(char32_t glyph) {
  if (column_ >= columns_) {  // a pending wrap
    column_ = 0;
    row_ = std::min(row_ + 1, rows_ - 1);
  }
  cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {fg_, bg_, glyph};
  ++column_;
}

void TrueColourScreen::sgr(const std::string& params) {
  std::vector<int> n;
  std::istringstream in(params);
  for (std::string part; std::getline(in, part, ';');) n.push_back(part.empty() ? 0 : std::stoi(part));
  if (n.empty()) n.push_back(0);
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (n[i] == 0) {
      fg_ = 0xAAAAAA;
      bg_ = 0;
    } else if ((n[i] == 38 || n[i] == 48) && i + 4 < n.size() + 0 && n[i + 1] == 2) {
      const std::uint32_t rgb = static_cast<std::uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
      (n[i] == 38 ? fg_ : bg_) = rgb;
      // Skips the four numbers just used: 38;2;255;128;0 has set the foreground to 0xFF8000.
      i += 4;
    } else {
      unknown_.push_back("SGR " + params);
      return;
    }
  }
}

void TrueColourScreen::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (!pending_.empty() && pending_[0] == '\x1b') {
      pending_ += ch;
      // Only ESC [ sequences are followed. After any other second byte the pair is recorded and
      // what comes next is read as text.
      if (pending_.size() == 2 && pending_[1] != '[') {
        unknown_.push_back(pending_);
        pending_.clear();
        continue;
      }
      if (pending_.size() > 2 && b >= 0x40 && b <= 0x7e) {
        // Drops ESC [ and the final byte: ESC [ 5 ; 10 H leaves 5;10, which puts the 0-based
        // cursor at row 4, column 9.
        const std::string params = pending_.substr(2, pending_.size() - 3);
        const char final = static_cast<char>(b);
        pending_.clear();
        if (final == 'm') {
          sgr(params);
        } else if (final == 'H') {
          const std::size_t semi = params.find(';');
          row_ = params.empty() ? 0 : std::stoi(params.substr(0, semi)) - 1;
          column_ = semi == std::string::npos ? 0 : std::stoi(params.substr(semi + 1)) - 1;
        } else if (final == 'C') {
          column_ += params.empty() ? 1 : std::stoi(params);
        } else if (final == 'J' && params == "2") {
          for (TerminalCell& c : cells_) c = {fg_, bg_, U' '};
        } else if ((final == 'h' || final == 'l') && params == "?2026") {
        } else {
          unknown_.push_back("CSI " + params + final);
        }
      }
      continue;
    }
    if (!pending_.empty()) {  // inside a UTF-8 character
      pending_ += ch;
      const auto lead = static_cast<unsigned char>(pending_[0]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (pending_.size() == length) {
        char32_t c = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
          c = c << 6 | (static_cast<unsigned char>(pending_[k]) & 0x3F);
        pending_.clear();
        put(c);
      }
      continue;
    }
    if (b == 0x1b || b >= 0xC0) {
      pending_ = std::string(1, ch);
    } else if (b == '\r') {
      column_ = 0;
    } else if (b == '\n') {
      row_ = std::min(row_ + 1, rows_ - 1);
    } else if (b >= 32 && b < 127) {
      put(b);
    } else {
      unknown_.push_back("byte " + std::to_string(b));
    }
  }
}

}  // namespace kalbosh::testing
