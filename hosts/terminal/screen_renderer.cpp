#include "hosts/terminal/screen_renderer.h"

#include <algorithm>
#include <cstdio>

#include "console/cell_look.h"
#include "console/cp437.h"
#include "console/ega_palette.h"
#include "console/page.h"
#include "hosts/terminal/ascii_glyphs.h"
#include "hosts/terminal/colour_approximation.h"

namespace kalbosh {
namespace {

// The full block shows no background; a blank shows no foreground. Leaving the unseen colour
// alone saves colour changes, which matters most for palette flicker in 24-bit colour.
constexpr bool looksFull(std::uint8_t code) { return code == 219; }

bool looksSame(const ShownCell& a, const ShownCell& b) {
  if (a.code != b.code) return false;
  if (!isBlankCode(a.code) && a.fg != b.fg) return false;
  if (!looksFull(a.code) && a.bg != b.bg) return false;
  return true;
}

void appendNumber(std::string& out, unsigned n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%u", n);
  out.append(buf, static_cast<std::size_t>(len));
}

void appendHex2(std::string& out, unsigned v) {
  static constexpr char digits[] = "0123456789abcdef";
  out.push_back(digits[(v >> 4) & 15]);
  out.push_back(digits[v & 15]);
}

// The view's colours (the PC's, or a player's choice) where the terminal takes colours by value.
std::uint32_t colourKey(ColourStrategy strategy, const ScreenView& view,
                        const std::array<std::uint8_t, 16>& palette, int colourNumber) {
  const std::uint8_t entry = palette[static_cast<std::size_t>(colourNumber)];
  switch (strategy) {
    case ColourStrategy::trueColour:
      return shownRgb(view, entry);
    case ColourStrategy::colours256:
      return nearest256(shownRgb(view, entry));
    case ColourStrategy::colours16:
      return terminalIndexOf(nearestPcColourToRgb(shownRgb(view, entry)));
    case ColourStrategy::indexedPalette:
    case ColourStrategy::linuxPalette:
      break;
  }
  return terminalIndexOf(colourNumber);
}

void appendGlyph(std::string& out, GlyphSet glyphs, std::uint8_t code) {
  if (glyphs == GlyphSet::ascii)
    out += asciiGlyph(code);
  else
    appendGlyphUtf8(out, code);
}

void appendRgb(std::string& out, std::uint32_t rgb) {
  appendNumber(out, (rgb >> 16) & 255);
  out += ';';
  appendNumber(out, (rgb >> 8) & 255);
  out += ';';
  appendNumber(out, rgb & 255);
}

// The colour keys of the 16 colour numbers, worked out once a frame: the nearest of 256 or of 16
// is a search that would otherwise be repeated for every cell. Among the 16 colours a foreground
// also depends on its background (legibleForeground16), so the foregrounds are kept for each.
struct ColourKeys {
  std::array<std::uint32_t, 16> colours{};
  std::array<std::array<std::uint32_t, 16>, 8> foregroundOn{};
};

ColourKeys colourKeys(ColourStrategy strategy, const ScreenView& view,
                      const std::array<std::uint8_t, 16>& palette) {
  ColourKeys keys{};
  std::array<double, 16> light{};
  for (std::size_t n = 0; n < 16; ++n) {
    keys.colours[n] = colourKey(strategy, view, palette, static_cast<int>(n));
    if (strategy == ColourStrategy::colours16) light[n] = relativeLuminance(shownRgb(view, palette[n]));
  }
  for (std::size_t bg = 0; bg < 8; ++bg)
    for (std::size_t fg = 0; fg < 16; ++fg)
      keys.foregroundOn[bg][fg] = strategy != ColourStrategy::colours16
                                      ? keys.colours[fg]
                                      : legibleForeground16(static_cast<std::uint8_t>(keys.colours[fg]),
                                                            static_cast<std::uint8_t>(keys.colours[bg]),
                                                            contrastRatio(light[fg], light[bg]));
  return keys;
}

ShownCell shownCell(const ScreenView& view, const ColourKeys& keys, int index, bool blinkVisible) {
  const auto at = static_cast<std::size_t>(index) * 2;
  const CellLook look = cellLook(view.page[at], view.page[at + 1], blinkVisible);
  return {look.code, keys.foregroundOn[look.bg][look.fg], keys.colours[look.bg]};
}

void appendForeground(std::string& out, ColourStrategy strategy, std::uint32_t fg) {
  switch (strategy) {
    case ColourStrategy::trueColour:
      out += "38;2;";
      appendRgb(out, fg);
      break;
    case ColourStrategy::colours256:
      out += "38;5;";
      appendNumber(out, fg);
      break;
    case ColourStrategy::indexedPalette:
    case ColourStrategy::colours16:
      appendNumber(out, fg < 8 ? 30 + fg : 90 + fg - 8);
      break;
    case ColourStrategy::linuxPalette:
      // The Linux console takes its bright colours from the bold attribute.
      out += fg < 8 ? "22;" : "1;";
      appendNumber(out, 30 + fg % 8);
      break;
  }
}

void appendBackground(std::string& out, ColourStrategy strategy, std::uint32_t bg) {
  switch (strategy) {
    case ColourStrategy::trueColour:
      out += "48;2;";
      appendRgb(out, bg);
      break;
    case ColourStrategy::colours256:
      out += "48;5;";
      appendNumber(out, bg);
      break;
    case ColourStrategy::colours16:
      // A palette entry of a background may hold a bright colour.
      appendNumber(out, bg < 8 ? 40 + bg : 100 + bg - 8);
      break;
    case ColourStrategy::indexedPalette:
    case ColourStrategy::linuxPalette:
      appendNumber(out, 40 + bg % 8);
      break;
  }
}

// Colour changes the cell needs, given what the terminal is set to.
void appendColours(std::string& out, FrontBuffer& front, ColourStrategy strategy, const ShownCell& cell) {
  bool setFg = !isBlankCode(cell.code) && (!front.fgKnown || front.fg != cell.fg);
  bool setBg = !looksFull(cell.code) && (!front.bgKnown || front.bg != cell.bg);
  if (!setFg && !setBg) return;
  out += "\x1b[";
  if (setFg) {
    appendForeground(out, strategy, cell.fg);
    front.fg = cell.fg;
    front.fgKnown = true;
  }
  if (setBg) {
    if (setFg) out += ';';
    appendBackground(out, strategy, cell.bg);
    front.bg = cell.bg;
    front.bgKnown = true;
  }
  out += 'm';
}

void appendMove(std::string& out, FrontBuffer& front, int row, int column) {
  if (front.cursorRow == row && front.cursorColumn == column) return;
  std::string absolute = "\x1b[";
  appendNumber(absolute, static_cast<unsigned>(row + 1));
  absolute += ';';
  appendNumber(absolute, static_cast<unsigned>(column + 1));
  absolute += 'H';
  if (front.cursorRow >= 0 && front.cursorRow + 1 == row && front.cursorColumn >= 0) {
    // The start of the next row: a line feed is shorter than a move, and clears a pending wrap.
    std::string next = "\r\n";
    if (column > 1) {
      next += "\x1b[";
      appendNumber(next, static_cast<unsigned>(column));
      next += 'C';
    } else if (column == 1) {
      next += "\x1b[C";
    }
    if (next.size() < absolute.size()) absolute = next;
  }
  if (front.cursorRow == row && front.cursorColumn >= 0 && front.cursorColumn < column) {
    std::string forward = "\x1b[";
    if (column - front.cursorColumn > 1)
      appendNumber(forward, static_cast<unsigned>(column - front.cursorColumn));
    forward += 'C';
    if (forward.size() < absolute.size()) absolute = forward;
  }
  out += absolute;
  front.cursorRow = row;
  front.cursorColumn = column;
}

}  // namespace

void invalidate(FrontBuffer& front) {
  front.cellsKnown = false;
  front.paletteKnown = false;
  front.cursorRow = front.cursorColumn = -1;
  front.fgKnown = front.bgKnown = false;
}

std::uint8_t terminalIndexOf(int colourNumber) {
  // The PC numbers blue 1 and red 4; the terminal numbers them the other way round.
  static constexpr std::uint8_t ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<std::uint8_t>(ansi[colourNumber & 7] + (colourNumber & 8));
}

bool setsPalette(ColourStrategy strategy) {
  return strategy == ColourStrategy::indexedPalette || strategy == ColourStrategy::linuxPalette;
}

std::string paletteSequence(ColourStrategy strategy, int colourNumber, std::uint8_t displayColour,
                            const ColourTable* colours) {
  std::string out;
  std::uint32_t rgb = colours ? (*colours)[displayColour & 63] : egaRgb(displayColour);
  unsigned index = terminalIndexOf(colourNumber);
  if (strategy == ColourStrategy::indexedPalette) {
    out += "\x1b]4;";
    appendNumber(out, index);
    out += ";rgb:";
    appendHex2(out, (rgb >> 16) & 255);
    out += '/';
    appendHex2(out, (rgb >> 8) & 255);
    out += '/';
    appendHex2(out, rgb & 255);
    out += "\x1b\\";
  } else if (strategy == ColourStrategy::linuxPalette) {
    out += "\x1b]P";
    out += "0123456789abcdef"[index];
    appendHex2(out, (rgb >> 16) & 255);
    appendHex2(out, (rgb >> 8) & 255);
    appendHex2(out, rgb & 255);
  }
  return out;
}

namespace {

std::string clearInBlack(ColourStrategy strategy) {
  switch (strategy) {
    case ColourStrategy::indexedPalette:
    case ColourStrategy::colours256:
      return "\x1b[0;48;5;16m\x1b[2J";  // 16 is black and outside the 16 entries set with OSC 4
    case ColourStrategy::trueColour:
      return "\x1b[0;48;2;0;0;0m\x1b[2J";
    case ColourStrategy::colours16:  // the terminal's own palette, which the game never changes
    case ColourStrategy::linuxPalette:
      break;
  }
  return "\x1b[0;40m\x1b[2J";
}

void appendBlanks(std::string& out, int row, int column, int count) {
  if (count <= 0) return;
  out += "\x1b[";
  appendNumber(out, static_cast<unsigned>(row + 1));
  out += ';';
  appendNumber(out, static_cast<unsigned>(column + 1));
  out += 'H';
  out.append(static_cast<std::size_t>(count), ' ');
}

}  // namespace

std::string renderClear(FrontBuffer& front, ColourStrategy strategy, PagePlacement placement) {
  front.cellsKnown = false;
  front.fgKnown = front.bgKnown = false;
  std::string out = clearInBlack(strategy);
  if (placement.rows <= kRows && placement.columns <= kColumns) return out;
  for (int row = 0; row < placement.rows; ++row) {
    if (row < placement.top || row >= placement.top + kRows) {
      appendBlanks(out, row, 0, placement.columns);
    } else {
      appendBlanks(out, row, 0, placement.left);
      appendBlanks(out, row, placement.left + kColumns, placement.columns - placement.left - kColumns);
    }
  }
  front.cursorRow = front.cursorColumn = -1;  // in the last cell written, or past it
  return out;
}

namespace {

// Whether the frame changes so many cells that the page is better drawn whole after a clear.
// Cells are compared in the colours they were sent in: a palette change alone (the flicker) is
// never a reason to repaint everything.
bool changesMostCells(const FrontBuffer& front, const ScreenView& view, ColourStrategy strategy) {
  const ColourKeys sentKeys = colourKeys(strategy, view, front.paletteKnown ? front.palette : view.palette);
  int changed = 0;
  for (int index = 0; index < kRows * kColumns && changed <= kWholeRedrawCells; ++index)
    if (!looksSame(front.cells[static_cast<std::size_t>(index)],
                   shownCell(view, sentKeys, index, view.blinkVisible)))
      ++changed;
  return changed > kWholeRedrawCells;
}

// The palette entries the terminal must change, where the step sets the terminal's palette;
// in the others the cells carry their colours and the palette is only what they are sent in.
void appendPalette(std::string& out, FrontBuffer& front, ColourStrategy strategy, const ScreenView& view) {
  if (!setsPalette(strategy)) {
    front.palette = view.palette;
  } else {
    for (std::size_t n = 0; n < 16; ++n) {
      if (front.paletteKnown && front.palette[n] == view.palette[n]) continue;
      out += paletteSequence(strategy, static_cast<int>(n), view.palette[n], view.colours);
      front.palette[n] = view.palette[n];
    }
  }
  front.paletteKnown = true;
}

void appendChangedCells(std::string& out, FrontBuffer& front, const ScreenView& view, TerminalStyle style,
                        PagePlacement placement, const ColourKeys& keys) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int index = row * kColumns + column;
      const ShownCell cell = shownCell(view, keys, index, view.blinkVisible);
      ShownCell& sent = front.cells[static_cast<std::size_t>(index)];
      if (front.cellsKnown && looksSame(sent, cell)) continue;
      appendMove(out, front, placement.top + row, placement.left + column);
      appendColours(out, front, style.colours, cell);
      appendGlyph(out, style.glyphs, cell.code);
      sent = cell;
      ++front.cursorColumn;
    }
  }
  front.cellsKnown = true;
}

// The next write most likely goes to the cursor, in that cell's colours (a typed letter over
// its placeholder): leaving them set now keeps the next frame to a move and a glyph.
void appendCursorCellColours(std::string& out, FrontBuffer& front, const ScreenView& view,
                             ColourStrategy strategy, const ColourKeys& keys) {
  if (view.cursorRow < 1 || view.cursorRow > kRows || view.cursorColumn < 1 || view.cursorColumn > kColumns)
    return;
  ShownCell next = shownCell(view, keys, (view.cursorRow - 1) * kColumns + view.cursorColumn - 1, true);
  next.code = 'x';  // both colours matter for whatever comes
  appendColours(out, front, strategy, next);
}

}  // namespace

std::string renderFrame(FrontBuffer& front, const ScreenView& view, TerminalStyle style,
                        PagePlacement placement) {
  std::string out;
  if (front.cellsKnown && changesMostCells(front, view, style.colours))
    out += renderClear(front, style.colours, placement);
  appendPalette(out, front, style.colours, view);
  const ColourKeys keys = colourKeys(style.colours, view, view.palette);
  appendChangedCells(out, front, view, style, placement, keys);
  if (!out.empty()) appendCursorCellColours(out, front, view, style.colours, keys);
  if (out.size() >= kSynchronizedFrameBytes) out = "\x1b[?2026h" + out + "\x1b[?2026l";
  return out;
}

bool pageFits(int rows, int columns) { return rows >= kRows && columns >= kColumns; }

PagePlacement placePage(int rows, int columns) {
  return {std::max(0, (rows - kRows) / 2), std::max(0, (columns - kColumns) / 2), rows, columns};
}

std::string renderSizeNotice(int rows, int columns) {
  std::string message = "Kalbosh needs a terminal of at least 80 columns by 25 rows; this one has " +
                        std::to_string(columns) + " by " + std::to_string(rows) +
                        ". Please make the window bigger.";
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  int width = std::max(columns, 1);
  int line = 0;
  std::size_t pos = 0;
  while (pos < message.size() && line < std::max(rows, 1)) {
    std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(width), message.size() - pos);
    if (pos + take < message.size()) {
      std::size_t blank = message.rfind(' ', pos + take);
      if (blank != std::string::npos && blank > pos) take = blank - pos;
    }
    out += "\x1b[";
    out += std::to_string(line + 1);
    out += ";1H";
    out.append(message, pos, take);
    pos += take;
    while (pos < message.size() && message[pos] == ' ') ++pos;
    ++line;
  }
  return out;
}

std::string renderFinalPage(const ScreenView& view, TerminalStyle style) {
  // The palette is back to its defaults when the page is handed back; the terminal's own
  // palette is restored too, so a terminal that took the palette gets 24-bit values, the others
  // the colours of their step.
  const ColourStrategy strategy = style.colours;
  ColourStrategy lineStrategy =
      strategy == ColourStrategy::indexedPalette ? ColourStrategy::trueColour : strategy;
  auto rowShowsSomething = [&](int row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto at = static_cast<std::size_t>(row * kColumns + column) * 2;
      const CellLook look = cellLook(view.page[at], view.page[at + 1], true);
      if (look.code != kBlankCode) return true;
      if (egaRgb(kDefaultPalette[look.bg]) != 0) return true;
    }
    return false;
  };
  int cursorRow = view.cursorColumn > kColumns ? std::min(view.cursorRow + 1, 24) : view.cursorRow;
  int lastRow = cursorRow - 1;  // 1-based: the rows above the cursor at least
  for (int row = kRows; row > lastRow; --row)
    if (rowShowsSomething(row - 1)) {
      lastRow = row;
      break;
    }
  const ColourKeys keys = colourKeys(lineStrategy, view, kDefaultPalette);
  std::string out;
  for (int row = 0; row < lastRow; ++row) {
    FrontBuffer state;
    out += "\x1b[0m";
    for (int column = 0; column < kColumns; ++column) {
      ShownCell cell = shownCell(view, keys, row * kColumns + column, true);
      appendColours(out, state, lineStrategy, cell);
      appendGlyph(out, style.glyphs, cell.code);
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace kalbosh
