#pragma once
// A small terminal for tests: it takes what the terminal renderer or the terminal program sends
// (cursor moves, colours, palette entries, UTF-8 text) and keeps what each cell shows, its glyph
// and, where they came in 24-bit colour, its background and foreground. Whatever it does not know
// is recorded, since nothing else may ever reach a player's terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh::testing {

struct TerminalCell {
  std::uint32_t fg = 0xAAAAAA, bg = 0;  // 0xRRGGBB
  char32_t glyph = U' ';
};

// Which colours the terminal takes: 24-bit colour alone, or the palette's too (the indexed
// colours, and the palette entries set by OSC 4 or the Linux console's ESC ] P). A cell keeps
// only 24-bit colours; a palette colour is taken but not followed.
enum class TerminalColours { trueColourOnly, palette };

class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int columns, TerminalColours colours = TerminalColours::trueColourOnly);
  // Takes bytes, in as many pieces as they come.
  void feed(std::string_view bytes);
  const TerminalCell& cell(int row, int column) const;  // 0-based
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Each byte or sequence it did not know, and the sequence or character left unfinished.
  std::vector<std::string> unknown() const;
  int clears() const { return clears_; }                // ESC [ 2 J
  int glyphsWritten() const { return glyphsWritten_; }  // characters shown, blanks among them

 private:
  enum class State { text, escape, csi, osc, utf8 };

  void takeText(char ch);
  void takeEscape(char ch);
  void takeCsi(char ch);
  void takeOsc(char ch);
  void takeUtf8(char ch);
  void control(const std::string& params, char final);
  void moveTo(const std::vector<int>& n);
  void sgr(const std::string& params);
  bool paletteColour(const std::vector<int>& n, std::size_t& i) const;
  void done(bool known);
  void put(char32_t glyph);
  TerminalCell& at(int row, int column);

  int rows_, columns_;
  TerminalColours colours_;
  std::vector<TerminalCell> cells_;
  int row_ = 0, column_ = 0;
  std::uint32_t fg_ = 0xAAAAAA, bg_ = 0;
  State state_ = State::text;
  std::string pending_;  // the unfinished sequence or UTF-8 character
  std::vector<std::string> unknown_;
  int clears_ = 0, glyphsWritten_ = 0;
};

}  // namespace kalbosh::testing
