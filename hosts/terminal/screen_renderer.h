#pragma once
// Turns a frame of the console into the bytes that bring a terminal from what it shows to that
// frame. Pure: everything the terminal holds is tracked in the FrontBuffer, so a test can feed
// frames and count bytes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/ports.h"

namespace kalbosh {

// The steps of the colour ladder. In the last three every cell carries the colour its palette
// entry holds, so a palette change re-sends the cells it touches.
enum class ColourStrategy : std::uint8_t {
  indexedPalette,  // 16 indexed colours; the palette itself is set with OSC 4
  linuxPalette,    // the Linux console: indexed colours, palette set with ESC ] P
  trueColour,      // 24-bit colour in every cell
  colours256,      // the nearest entry of the 256-colour cube and grey ramp
  colours16,       // the nearest of the 16 colours, SGR 30-37/90-97 and 40-47/100-107
};

// The glyphs the terminal's character set can show.
enum class GlyphSet : std::uint8_t {
  utf8,   // code page 437 as its Unicode glyphs
  ascii,  // the closest ASCII
};

// How the page goes to this terminal. Made from a ColourStrategy alone, glyphs are UTF-8.
struct TerminalStyle {
  ColourStrategy colours = ColourStrategy::trueColour;
  GlyphSet glyphs = GlyphSet::utf8;
  TerminalStyle() = default;
  TerminalStyle(ColourStrategy c, GlyphSet g = GlyphSet::utf8) : colours(c), glyphs(g) {}  // NOLINT: implicit
};

// Where the page lies on the terminal: the screen position of its top-left cell, 0-based.
struct PagePlacement {
  int top = 0;
  int left = 0;
  int rows = 0, columns = 0;  // the terminal's size; 0: no bigger than the page
};

// What the terminal shows for one cell of the page.
struct ShownCell {
  std::uint8_t code = 0;  // the code whose glyph is shown (a hidden blink phase shows 32)
  std::uint32_t fg = 0;   // terminal colour index, 256-colour index, or 0xRRGGBB with trueColour
  std::uint32_t bg = 0;
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

struct FrontBuffer {
  std::array<ShownCell, kPageCells> cells{};
  bool cellsKnown = false;                 // false: the terminal's cells are unknown, repaint all of them
  std::array<std::uint8_t, 16> palette{};  // display colours the terminal's palette holds
  bool paletteKnown = false;
  // The terminal's cursor and colour state as the last frame left them.
  int cursorRow = -1, cursorColumn = -1;  // screen position, 0-based; -1 unknown
  bool fgKnown = false, bgKnown = false;
  std::uint32_t fg = 0, bg = 0;
};

bool pageFits(int rows, int columns);
// The page centred on a terminal of that size.
PagePlacement placePage(int rows, int columns);

// Forget what the terminal shows (after a resize, a clear or a return from suspension).
void invalidate(FrontBuffer& front);

// Terminal colour index (ANSI order) of a PC colour number 0..15.
std::uint8_t terminalIndexOf(int colourNumber);

// The bytes that turn the terminal's state (front) into the frame; front is updated to match.
// An unchanged frame gives the empty string. A frame that changes more than kWholeRedrawCells
// cells (a picture load, a clear) is drawn whole after a clear.
std::string renderFrame(FrontBuffer& front, const ScreenView& view, TerminalStyle style,
                        PagePlacement placement);

// Glyphs that overhang their cell (some fonts) leave traces behind that only a repaint of their
// neighbours removes, so a frame that changes most of the page repaints all of it.
inline constexpr int kWholeRedrawCells = kRows * kColumns / 2;

// Clears the whole terminal to a black that no palette change reaches, so that the surround of
// the page in a bigger window stays black whatever the game does to its palette (the Linux
// console has no colour outside its 16 entries: there the surround is entry 0). The front
// buffer forgets the cells. Terminals that erase to their default colour whatever the current
// background (GNU screen, pyte) would show the surround in that colour, so with the terminal's
// size in the placement the surround is painted over with blanks as well.
std::string renderClear(FrontBuffer& front, ColourStrategy strategy, PagePlacement placement = {});

// Frames at least this long are wrapped in synchronized output, so they appear at once.
inline constexpr std::size_t kSynchronizedFrameBytes = 512;

// The notice shown instead of the page while the terminal is smaller than 80x25.
std::string renderSizeNotice(int rows, int columns);

// The final page as lines for the normal screen: rows 1 to the last one that shows anything
// (at least the rows above the cursor), in the default palette, each line ending with the
// colours reset and a line break, so that the shell's prompt follows below.
std::string renderFinalPage(const ScreenView& view, TerminalStyle style);

// Whether the strategy sets the terminal's own palette (else cells carry their colours).
bool setsPalette(ColourStrategy strategy);

// Sets one entry of the terminal's palette the way the strategy does it (empty where it sets none),
// in the EGA's colours or in `colours`.
std::string paletteSequence(ColourStrategy strategy, int colourNumber, std::uint8_t displayColour,
                            const ColourTable* colours = nullptr);

}  // namespace kalbosh
