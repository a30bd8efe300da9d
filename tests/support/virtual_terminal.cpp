/*
 * Interprets terminal output byte by byte and records what it does not recognise. feed passes each
 * byte to the handler for state_, and pending_ holds the sequence or character so far, so either
 * may be split between calls. A finished one goes through done, which returns to plain text,
 * before control or put acts on it. The cursor and current colours carry over from one feed to the
 * next.
 */
#include "tests/support/virtual_terminal.h"

#include <algorithm>
#include <optional>

namespace kalbosh::testing {
namespace {

constexpr char kEscape = '\x1b';
constexpr std::size_t kLinuxPaletteLength = 10;  // ESC ] P n rrggbb

// The numbers of a sequence's parameters, an empty one as 0; nothing where one is not a number.
std::optional<std::vector<int>> numbersOf(const std::string& params) {
  // Starting with one 0 makes empty parameters give {0}, and 5;;3 gives {5, 0, 3}. The question
  // mark in ?2026 gives nothing.
  std::vector<int> n{0};
  for (char ch : params) {
    if (ch == ';') {
      n.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      n.back() = n.back() * 10 + (ch - '0');
    } else {
      return std::nullopt;
    }
  }
  return n;
}

bool isIndexedColour(int n) {
  // 1 and 22 switch bold on and off and are accepted along with the colours; 39 and 49 are the
  // default colours.
  return n == 1 || n == 22 || (n >= 30 && n <= 37) || n == 39 || (n >= 40 && n <= 47) || n == 49 ||
         (n >= 90 && n <= 97) || (n >= 100 && n <= 107);
}

std::size_t utf8Length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }

}  // namespace

VirtualTerminal::VirtualTerminal(int rows, int columns, TerminalColours colours)
    : rows_(rows),
      columns_(columns),
      colours_(colours),
      cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

TerminalCell& VirtualTerminal::at(int row, int column) {
  return cells_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column));
}

const TerminalCell& VirtualTerminal::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(column));
}

std::vector<std::string> VirtualTerminal::unknown() const {
  // Works on a copy, so asking in the middle of a sequence does not keep a later feed from
  // completing it.
  std::vector<std::string> all = unknown_;
  if (state_ != State::text) all.push_back("unfinished " + pending_);
  return all;
}

void VirtualTerminal::feed(std::string_view bytes) {
  for (char ch : bytes) {
    switch (state_) {
      case State::text:
        takeText(ch);
        break;
      case State::escape:
        takeEscape(ch);
        break;
      case State::csi:
        takeCsi(ch);
        break;
      case State::osc:
        takeOsc(ch);
        break;
      case State::utf8:
        takeUtf8(ch);
        break;
    }
  }
}

void VirtualTerminal::takeText(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  // Bytes from 0xF8 up and stray continuation bytes (0x80 to 0xBF) cannot start a character, so
  // they are recorded below as single bytes.
  if (b == kEscape || (b >= 0xC0 && b < 0xF8)) {
    pending_ = std::string(1, ch);
    state_ = b == kEscape ? State::escape : State::utf8;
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

void VirtualTerminal::takeEscape(char ch) {
  pending_ += ch;
  if (ch == '[') {
    state_ = State::csi;
  } else if (ch == ']') {
    state_ = State::osc;
  } else {
    done(false);
  }
}

void VirtualTerminal::takeCsi(char ch) {
  pending_ += ch;
  const auto b = static_cast<unsigned char>(ch);
  if (b < 0x40 || b > 0x7e) return;
  // The parameters are copied out before done empties pending_; ESC [ 5 C leaves just 5.
  const std::string params = pending_.substr(2, pending_.size() - 3);
  done(true);
  control(params, ch);
}

// An operating system command runs to the string terminator ESC \, but for the Linux console's
// palette entry, which has a length of its own. Only palette entries are known, and only to a
// terminal that takes the palette's colours.
void VirtualTerminal::takeOsc(char ch) {
  pending_ += ch;
  // pending_ already held ESC ] on entering this state, so index 2 exists from the first byte
  // taken here.
  const bool linuxEntry = pending_[2] == 'P';
  const bool palette = colours_ == TerminalColours::palette;
  if (linuxEntry && pending_.size() == kLinuxPaletteLength) {
    done(palette);
  } else if (!linuxEntry && pending_.ends_with("\x1b\\")) {
    done(palette && pending_.starts_with("\x1b]4;"));
  }
}

void VirtualTerminal::takeUtf8(char ch) {
  if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {  // not a continuation byte
    // Records the broken character, then reads the byte afresh as text, so an ESC that cuts a
    // character short still starts its sequence.
    done(false);
    takeText(ch);
    return;
  }
  pending_ += ch;
  const auto lead = static_cast<unsigned char>(pending_[0]);
  const std::size_t length = utf8Length(lead);
  if (pending_.size() < length) return;
  // The mask keeps the lead byte's payload: for E2 96 88 it is 0x0F, giving 2, then 0x96, then
  // 0x2588.
  auto glyph = static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t k = 1; k < length; ++k)
    glyph = glyph << 6 | (static_cast<unsigned char>(pending_[k]) & 0x3F);
  done(true);
  put(glyph);
}

void VirtualTerminal::done(bool known) {
  if (!known) unknown_.push_back(pending_);
  pending_.clear();
  state_ = State::text;
}

void VirtualTerminal::control(const std::string& params, char final) {
  const std::optional<std::vector<int>> n = numbersOf(params);
  if (final == 'm' && n) {
    sgr(params);
  } else if (final == 'H' && n && n->size() <= 2) {
    moveTo(*n);
  } else if (final == 'C' && n && n->size() == 1) {
    // An empty or 0 count moves by one. Stopping at the last column also cancels a pending wrap,
    // so the next glyph stays on this row.
    column_ = std::min(column_ + std::max(n->front(), 1), columns_ - 1);
  } else if (final == 'J' && params == "2") {
    for (TerminalCell& c : cells_) c = {fg_, bg_, U' '};
    ++clears_;
  } else if ((final != 'h' && final != 'l') || params != "?2026") {  // synchronized output: nothing to do
    unknown_.push_back("CSI " + params + final);
  }
}

void VirtualTerminal::moveTo(const std::vector<int>& n) {
  const int row = std::max(n[0], 1), column = std::max(n.size() < 2 ? 1 : n[1], 1);
  // Turns 1-based numbers into 0-based ones and keeps the cursor on the grid: on 25 rows of 80,
  // 99;5 gives row 24, column 4.
  row_ = std::min(row, rows_) - 1;
  column_ = std::min(column, columns_) - 1;
}

void VirtualTerminal::sgr(const std::string& params) {
  const std::vector<int> n = numbersOf(params).value_or(std::vector<int>{0});
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (n[i] == 0) {
      fg_ = 0xAAAAAA;
      bg_ = 0;
    } else if ((n[i] == 38 || n[i] == 48) && i + 4 < n.size() && n[i + 1] == 2) {
      const auto rgb = static_cast<std::uint32_t>(n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4]);
      (n[i] == 38 ? fg_ : bg_) = rgb;
      i += 4;
    } else if (!paletteColour(n, i)) {
      unknown_.push_back("SGR " + params);
      return;
    }
  }
}

// An indexed colour, or one of the 256 (38;5;n and 48;5;n), where the terminal takes them; i is
// left on its last number.
bool VirtualTerminal::paletteColour(const std::vector<int>& n, std::size_t& i) const {
  if (colours_ != TerminalColours::palette) return false;
  if (isIndexedColour(n[i])) return true;
  if ((n[i] == 38 || n[i] == 48) && i + 2 < n.size() && n[i + 1] == 5 && n[i + 2] < 256) {
    // For 38;5;196 this leaves i on 196, and the loop in sgr then steps past it.
    i += 2;
    return true;
  }
  return false;
}

void VirtualTerminal::put(char32_t glyph) {
  if (column_ >= columns_) {  // a pending wrap
    column_ = 0;
    row_ = std::min(row_ + 1, rows_ - 1);
  }
  at(row_, column_) = {fg_, bg_, glyph};
  // May leave column_ equal to columns_: the wrap waits for the next glyph, so filling the last
  // cell does not move the cursor down.
  ++column_;
  ++glyphsWritten_;
}

}  // namespace kalbosh::testing
