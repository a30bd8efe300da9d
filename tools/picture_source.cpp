/*
 * Converts a picture to its text source and back. Parsing cuts the text into lines and takes them
 * in one fixed order: heading, glyphs, foreground, background. The row readers share one line
 * cursor and fill the same picture, the glyph code going to a cell's first byte and the colours to
 * the halves of its second. The first fault throws, so no half-filled picture is returned.
 * Formatting writes the same layers in the same order, using the same colour letters and null
 * symbol.
 */
#include "tools/picture_source.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "console/cp437.h"

namespace kalbosh {

namespace {

// A letter's position is its colour number, and both directions rely on it: b is 1, Y is 14.
// Reordering the letters changes what existing sources mean.
constexpr std::string_view kColourLetters = "kbgcrmywKBGCRMYW";
constexpr std::string_view kMagic = "kalbosh picture";
// Code 0 has no glyph of its own on the screen; the source spells it with the symbol for null.
constexpr char32_t kNullSymbol = 0x2400;

std::string codePointName(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Decodes one UTF-8 sequence at text[at]; nullopt for a malformed one.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at) {
  // The caller must ensure that at is inside text. It moves past the sequence only on success, so
  // after nullopt it still points at the lead byte.
  const auto lead = static_cast<unsigned char>(text[at]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else
    return std::nullopt;
  if (at + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value that needs each length, indexed by the count of continuation bytes. C1 81
  // decodes to 0x41, below 0x80, so this overlong form is refused.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// A cursor over the source's lines. The lines are views, so the source text must outlive it. A
// final line feed adds no empty line, and a last line without one still counts.
struct Lines {
  std::vector<std::string_view> lines;
  std::size_t next = 0;

  explicit Lines(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = text.find('\n', start);
      if (end == std::string_view::npos) {
        lines.push_back(text.substr(start));
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  // The one-based number of the line that take() will return next; callers read it before taking,
  // so that errors name the right line.
  int number() const { return static_cast<int>(next) + 1; }
  std::string_view take(std::string_view what) {
    if (next >= lines.size())
      throw PictureError("line " + std::to_string(number()) + ": the source ends; expected " +
                         std::string(what));
    return lines[next++];
  }
  void expect(std::string_view header) {
    const int n = number();
    if (take(std::string("the line \"") + std::string(header) + "\"") != header)
      throw PictureError("line " + std::to_string(n) + ": expected the line \"" + std::string(header) + "\"");
  }
};

[[noreturn]] void fail(int line, int column, const std::string& what) {
  throw PictureError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
}

// Columns in errors count characters, not bytes: the opening bar is column 1, so glyph 1 is column
// 2 and the closing bar column 82.
void readGlyphRow(Lines& lines, int row, Picture& picture) {
  const int n = lines.number();
  const std::string_view text = lines.take("row " + std::to_string(row) + " of the glyphs");
  if (text.empty() || text.front() != '|') fail(n, 1, "a glyph row starts with |");
  std::size_t at = 1;
  for (int column = 1; column <= kColumns; ++column) {
    // The loop counts glyphs and never looks for the bar, so a | among the 80 is looked up like
    // any other character.
    if (at >= text.size())
      fail(n, column + 1,
           "the row has " + std::to_string(column - 1) + " glyphs; it needs 80 and a closing |");
    const auto cp = decodeUtf8(text, at);
    if (!cp) fail(n, column + 1, "malformed UTF-8");
    // The null symbol is caught before the table lookup, which lets code 0 survive a round trip.
    std::optional<std::uint8_t> code =
        *cp == kNullSymbol ? std::optional<std::uint8_t>(0) : cp437FromCodePoint(*cp);
    if (!code) fail(n, column + 1, codePointName(*cp) + " is no glyph of code page 437");
    picture.cells[cellOffset(row, column)] = *code;
  }
  if (at >= text.size() || text[at] != '|') fail(n, kColumns + 2, "expected the closing | after 80 glyphs");
  if (at + 1 != text.size()) fail(n, kColumns + 3, "nothing may follow the closing |");
}

void readColourRow(Lines& lines, int row, std::string_view layer, Picture& picture) {
  const int n = lines.number();
  const std::string_view text = lines.take("row " + std::to_string(row) + " of the " + std::string(layer));
  if (text.size() != static_cast<std::size_t>(kColumns))
    fail(n, 1,
         "the " + std::string(layer) + " row has " + std::to_string(text.size()) + " characters, not 80");
  const bool background = layer == "background";
  for (int column = 1; column <= kColumns; ++column) {
    const char letter = text[static_cast<std::size_t>(column - 1)];
    const int colour = colourFromLetter(letter);
    if (colour < 0) fail(n, column, std::string("'") + letter + "' is no colour letter (kbgcrmyw, KBGCRMYW)");
    // Each layer replaces its own half of the attribute and keeps the other. Foreground Y (14) and
    // background b (1) give 0x1E; background B (9) gives 0x9E, with blink.
    auto& attr = picture.cells[cellOffset(row, column) + 1];
    // Background: bits 4..6, and a capital sets bit 7, the blink.
    if (background)
      attr = static_cast<std::uint8_t>((attr & 0x0F) | (colour << 4));
    else
      attr = static_cast<std::uint8_t>((attr & 0xF0) | colour);
  }
}

}  // namespace

// The mask keeps the index inside the sixteen letters for any int.
char colourLetter(int colour) { return kColourLetters[static_cast<std::size_t>(colour & 15)]; }

int colourFromLetter(char letter) {
  const auto at = kColourLetters.find(letter);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

Picture parsePictureSource(std::string_view source) {
  Lines lines(source);
  Picture picture;
  lines.expect(kMagic);
  lines.expect("glyphs");
  for (int row = 1; row <= kRows; ++row) readGlyphRow(lines, row, picture);
  lines.expect("foreground");
  for (int row = 1; row <= kRows; ++row) readColourRow(lines, row, "foreground", picture);
  lines.expect("background");
  for (int row = 1; row <= kRows; ++row) readColourRow(lines, row, "background", picture);
  // Even a blank line after the last row counts as a further line and is refused.
  if (lines.next < lines.lines.size())
    throw PictureError("line " + std::to_string(lines.number()) +
                       ": nothing may follow the last background row");
  return picture;
}

std::string formatPictureSource(const Picture& picture) {
  std::string out;
  // More than the longest source needs (about 10,200 bytes), so the string does not grow while it
  // is filled.
  out.reserve(16000);
  out += kMagic;
  out += "\nglyphs\n";
  for (int row = 1; row <= kRows; ++row) {
    out += '|';
    for (int column = 1; column <= kColumns; ++column) {
      const auto code = glyphCode(picture, row, column);
      // 0 and 255 both show as blanks; 255 is the no-break space of the code page.
      appendUtf8(out, code == 0 ? kNullSymbol : kCp437Glyphs[code]);
    }
    out += "|\n";
  }
  out += "foreground\n";
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      out += colourLetter(attribute(picture, row, column) & 0x0F);
    out += '\n';
  }
  out += "background\n";
  // The shift keeps the blink bit as the colour's top bit: 0x9E gives 9, the capital B.
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      out += colourLetter(attribute(picture, row, column) >> 4);
    out += '\n';
  }
  return out;
}

}  // namespace kalbosh
