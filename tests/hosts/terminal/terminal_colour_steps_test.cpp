// The page in each step of the colour ladder and in ASCII: the colours each step approximates
// the EGA colours with, what a palette change costs, and what no step may send.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/ega_palette.h"
#include "console/page.h"
#include "hosts/terminal/ascii_glyphs.h"
#include "hosts/terminal/colour_approximation.h"
#include "hosts/terminal/screen_renderer.h"
#include "platform/comfort/shown_colours.h"
#include "tests/support/page_frame.h"
#include "tests/support/sent_codes.h"

namespace kalbosh {
namespace {

using testing::PageFrame;

constexpr PagePlacement kTopLeft{0, 0};

// The 256-colour entry nearest to each PC colour in its default display colour, worked out by
// hand from the cube's levels 0, 95, 135, 175, 215, 255 and the ramp's greys 8, 18, ... 238.
TEST(ColourApproximation, DefaultColoursOnThe256ColourCubeAndGreyRamp) {
  constexpr std::array<int, 16> expected = {16,  19, 34, 37, 124, 127, 130, 248,
                                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int n = 0; n < 16; ++n)
    EXPECT_EQ(nearest256(egaRgb(kDefaultPalette[static_cast<std::size_t>(n)])),
              expected[static_cast<std::size_t>(n)])
        << "PC colour " << n;
  EXPECT_EQ(nearest256(egaRgb(9)), 21) << "the win frames' bright blue, 0 0 255";
  EXPECT_EQ(rgbOf256(16), 0x000000u);
  EXPECT_EQ(rgbOf256(130), 0xaf5f00u);
  EXPECT_EQ(rgbOf256(248), 0xa8a8a8u);
}

TEST(ColourApproximation, EgaColoursOnTheSixteen) {
  for (int n = 0; n < 16; ++n) EXPECT_EQ(nearestPcColour(kDefaultPalette[static_cast<std::size_t>(n)]), n);
  EXPECT_EQ(nearestPcColour(9), 1) << "0 0 255 is nearer blue than light blue";
  EXPECT_EQ(nearestPcColour(6), 6) << "170 170 0 is nearest brown";
  EXPECT_EQ(nearestPcColour(36), 4) << "255 0 0 is nearest red";
}

// What a cell in these colours sends after a blank page in attribute 7.
std::string cellBytes(TerminalStyle style, std::uint8_t code, std::uint8_t attribute,
                      const std::array<std::uint8_t, 16>& palette = kDefaultPalette) {
  PageFrame frame;
  frame.view.palette = palette;
  FrontBuffer front;
  renderFrame(front, frame.view, style, kTopLeft);
  frame.put(4, 30, code, attribute);
  return renderFrame(front, frame.view, style, kTopLeft);
}

TEST(ColourSteps, TheThreeMarksStayOnThreeColoursInEveryStep) {
  // White, green and orange boxes: 15 on 7, 15 on 2, 15 on 6.
  for (ColourStrategy s :
       {ColourStrategy::indexedPalette, ColourStrategy::linuxPalette, ColourStrategy::trueColour,
        ColourStrategy::colours256, ColourStrategy::colours16}) {
    std::set<std::string> shown;
    for (const std::uint8_t attribute : {std::uint8_t{0x7F}, std::uint8_t{0x2F}, std::uint8_t{0x6F}})
      shown.insert(cellBytes(s, 'A', attribute));
    EXPECT_EQ(shown.size(), 3u) << static_cast<int>(s);
  }
  EXPECT_EQ(cellBytes(ColourStrategy::colours256, 'A', 0x7F), "\x1b[4;30H\x1b[38;5;231;48;5;248mA");
  EXPECT_EQ(cellBytes(ColourStrategy::colours256, 'A', 0x2F), "\x1b[4;30H\x1b[38;5;231;48;5;34mA");
  EXPECT_EQ(cellBytes(ColourStrategy::colours256, 'A', 0x6F), "\x1b[4;30H\x1b[38;5;231;48;5;130mA");
  // Among the 16 the letters are black: white would stand fainter on the boxes than on the PC.
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'A', 0x7F), "\x1b[4;30H\x1b[30;47mA");
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'A', 0x2F), "\x1b[4;30H\x1b[30;42mA");
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'A', 0x6F), "\x1b[4;30H\x1b[30;43mA");
}

// Contrast as WCAG 2 defines it, from the 16 colours as xterm and VTE show them by default
// (xterm's XTerm*color0..15; VTE: 0xC0 for a channel that is on, 0x3F added in the bright half).
double light(std::uint32_t rgb) {
  double sum = 0;
  const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = static_cast<double>((rgb >> (16 - 8 * i)) & 255) / 255.0;
    sum += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double contrast(std::uint32_t a, std::uint32_t b) {
  return (std::max(light(a), light(b)) + 0.05) / (std::min(light(a), light(b)) + 0.05);
}

std::uint32_t vteColour(int n) {
  std::uint32_t rgb = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const std::uint32_t on = (n >> channel) & 1 ? 0xC0 : 0;
    rgb |= (n >= 8 ? on + 0x3F : on) << (16 - 8 * channel);  // bit 0 red, bit 2 blue
  }
  return rgb;
}

// The SGR colour numbers of a cell in 16 colours as indices 0..15: 30-37/90-97 and 40-47/100-107.
std::pair<int, int> sgr16(const std::string& bytes) {
  const std::size_t m = bytes.rfind('m'), at = bytes.rfind('[', m);
  const std::string codes = bytes.substr(at + 1, m - at - 1);
  const int fg = std::stoi(codes), bg = std::stoi(codes.substr(codes.find(';') + 1));
  return {fg >= 90 ? fg - 90 + 8 : fg - 30, bg >= 100 ? bg - 100 + 8 : bg - 40};
}

TEST(ColourSteps, AmongTheSixteenEveryBoxKeepsThePcsContrastInXtermAndVte) {
  constexpr std::uint32_t xterm[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                       0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                       0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
  for (const std::uint8_t box : {std::uint8_t{0x7F}, std::uint8_t{0x2F}, std::uint8_t{0x6F}}) {
    const auto [fg, bg] = sgr16(cellBytes(ColourStrategy::colours16, 'A', box));
    const double pc = contrast(egaRgb(kDefaultPalette[box & 15]), egaRgb(kDefaultPalette[box >> 4]));
    EXPECT_GE(contrast(xterm[fg], xterm[bg]), pc) << "xterm, box " << std::hex << int(box);
    EXPECT_GE(contrast(vteColour(fg), vteColour(bg)), pc) << "VTE, box " << std::hex << int(box);
  }
  EXPECT_NEAR(contrast(0xFFFFFF, 0xAAAAAA), 2.32, 0.01) << "the PC's own white box";
  EXPECT_EQ(vteColour(7), 0xC0C0C0u);
  EXPECT_EQ(vteColour(9), 0xFF3F3Fu);
}

// A player's contrast colours are the colours each step approximates: green, for one, is the
// contrast teal 00 5a 69, nearest dark grey (55 55 55) among the 16 and entry 23 of the cube.
TEST(ColourSteps, ContrastColoursAreApproximatedLikeThePcs) {
  PageFrame frame;
  FrontBuffer front16, front256;
  frame.view.colours = &contrastColours();
  renderFrame(front16, frame.view, ColourStrategy::colours16, kTopLeft);
  renderFrame(front256, frame.view, ColourStrategy::colours256, kTopLeft);
  frame.put(4, 30, 'A', 0x2F);
  EXPECT_EQ(renderFrame(front16, frame.view, ColourStrategy::colours16, kTopLeft), "\x1b[4;30H\x1b[97;100mA");
  EXPECT_EQ(renderFrame(front256, frame.view, ColourStrategy::colours256, kTopLeft),
            "\x1b[4;30H\x1b[38;5;231;48;5;23mA");
}

TEST(ColourSteps, ColoursFollowThePaletteEntryTheyUse) {
  // The PC order onto the ANSI order: PC blue (1) is terminal blue (4), PC brown (6) yellow (3).
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'x', 0x16), "\x1b[4;30H\x1b[33;44mx");
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'x', 0x1C), "\x1b[4;30H\x1b[91;44mx");
  // Light blue on red, fainter in xterm and VTE than on the PC, is black on red.
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'x', 0x49), "\x1b[4;30H\x1b[30;41mx");
  // An entry holding another colour shows that colour's approximation; a bright one may stand
  // behind a background.
  std::array<std::uint8_t, 16> palette = kDefaultPalette;
  palette[1] = 63;  // bright white in the blue entry
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'x', 0x14, palette), "\x1b[4;30H\x1b[31;107mx");  // 5.8:1
  EXPECT_EQ(cellBytes(ColourStrategy::colours16, 'x', 0x17, palette), "\x1b[4;30H\x1b[30;107mx");
  EXPECT_EQ(cellBytes(ColourStrategy::colours256, 'x', 0x17, palette), "\x1b[4;30H\x1b[38;5;248;48;5;231mx");
}

TEST(ColourSteps, WinFlickerReSendsTheCellsOfEntryZero) {
  struct Case {
    ColourStrategy strategy;
    const char* red;
    const char* black;
  };
  for (Case c : {Case{ColourStrategy::colours256, "48;5;124", "48;5;16"},
                 Case{ColourStrategy::colours16, "41", "40"}}) {
    PageFrame frame(0x1F);
    for (int column = 1; column <= 4; ++column) frame.put(19, column, 'W', 0x0E);  // yellow on black
    FrontBuffer front;
    renderFrame(front, frame.view, c.strategy, kTopLeft);
    frame.view.palette[0] = 4;
    const std::string toRed = renderFrame(front, frame.view, c.strategy, kTopLeft);
    EXPECT_NE(toRed.find(c.red), std::string::npos) << toRed;
    EXPECT_NE(toRed.find("WWWW"), std::string::npos) << "the cells themselves again";
    frame.view.palette[0] = 0;
    EXPECT_NE(renderFrame(front, frame.view, c.strategy, kTopLeft).find(c.black), std::string::npos);
  }
}

TEST(ColourSteps, PaletteChangeTheStepCannotShowCostsNothing) {
  // Bright blue (display colour 9) in the blue entry is blue again among the 16.
  PageFrame frame(0x1F);
  FrontBuffer front;
  renderFrame(front, frame.view, ColourStrategy::colours16, kTopLeft);
  frame.view.palette[1] = 9;
  EXPECT_EQ(renderFrame(front, frame.view, ColourStrategy::colours16, kTopLeft), "");
  // On the cube it is another entry.
  FrontBuffer cube;
  frame.view.palette[1] = 1;
  renderFrame(cube, frame.view, ColourStrategy::colours256, kTopLeft);
  frame.view.palette[1] = 9;
  EXPECT_NE(renderFrame(cube, frame.view, ColourStrategy::colours256, kTopLeft).find("48;5;21m"),
            std::string::npos);
}

TEST(ColourSteps, SurroundIsClearedToABlackOutsideThePalette) {
  FrontBuffer front;
  EXPECT_EQ(renderClear(front, ColourStrategy::colours256), "\x1b[0;48;5;16m\x1b[2J");
  // Among the 16 the game never touches the terminal's palette, so its black stays black.
  EXPECT_EQ(renderClear(front, ColourStrategy::colours16), "\x1b[0;40m\x1b[2J");
}

// Terminals that erase to their default colour (GNU screen, pyte) see the surround painted over
// with blanks in black; the page's own cells are left to the frame.
TEST(ColourSteps, SurroundIsPaintedBlackWhereTheTerminalIsBigger) {
  for (ColourStrategy s :
       {ColourStrategy::colours16, ColourStrategy::colours256, ColourStrategy::trueColour}) {
    FrontBuffer front;
    const std::string bytes = renderClear(front, s, placePage(30, 100));
    std::vector<std::string> grid(30, std::string(100, '.'));
    int row = 0, column = 0;
    for (std::size_t i = bytes.find("\x1b[2J") + 4; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        const std::size_t end = bytes.find('H', i);
        ASSERT_EQ(std::sscanf(bytes.substr(i, end - i).c_str(), "\x1b[%d;%d", &row, &column), 2);
        --row;
        --column;
        i = end + 1;
      } else {
        ASSERT_EQ(bytes[i], ' ');
        grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column++)] = ' ';
        ++i;
      }
    }
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 100; ++c) {
        const bool page = r >= 2 && r < 27 && c >= 10 && c < 90;
        ASSERT_EQ(grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], page ? '.' : ' ')
            << "row " << r << " column " << c;
      }
    EXPECT_EQ(bytes.substr(0, bytes.find("\x1b[2J") + 4), renderClear(front, s));
    // The next frame starts with a move of its own.
    EXPECT_EQ(front.cursorRow, -1);
  }
  FrontBuffer front;
  EXPECT_EQ(renderClear(front, ColourStrategy::colours16, placePage(25, 80)), "\x1b[0;40m\x1b[2J");
}

// Every SGR parameter list in the bytes, and whether anything else (OSC) came.
using testing::SentCodes;
using testing::sentCodes;

// A busy page, every attribute, and a palette change over it.
std::string busyPageBytes(TerminalStyle style) {
  PageFrame frame;
  for (int i = 0; i < kRows * kColumns; ++i) {
    frame.page[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>('A' + i % 26);
    frame.page[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i % 256);
  }
  FrontBuffer front;
  std::string bytes =
      renderClear(front, style.colours) + renderFrame(front, frame.view, style, placePage(30, 100));
  frame.view.palette[0] = 4;
  frame.view.palette[7] = 9;
  bytes += renderFrame(front, frame.view, style, placePage(30, 100));
  return bytes + renderFinalPage(frame.view, style);
}

TEST(ColourSteps, TwoHundredFiftySixColoursSendOnlyIndexedColourCodes) {
  const SentCodes codes = sentCodes(busyPageBytes(ColourStrategy::colours256));
  EXPECT_EQ(codes.oscs, 0) << "the terminal's palette is never set";
  for (const std::vector<int>& p : codes.sgr)
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] == 0) continue;
      ASSERT_TRUE((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5 && p[k + 2] >= 16)
          << ::testing::PrintToString(p);
      k += 2;
    }
}

TEST(ColourSteps, SixteenColoursSendOnlyTheSixteenCodes) {
  const SentCodes codes = sentCodes(busyPageBytes(ColourStrategy::colours16));
  EXPECT_EQ(codes.oscs, 0);
  for (const std::vector<int>& p : codes.sgr)
    for (int v : p) ASSERT_TRUE(testing::sixteenColourCode(v)) << ::testing::PrintToString(p);
}

struct GlyphCase {
  std::uint8_t code;
  char ascii;
};

TEST(AsciiGlyphs, ClosestAsciiOfCodePage437) {
  for (GlyphCase c : std::vector<GlyphCase>{
           {196, '-'}, {205, '-'}, {179, '|'}, {186, '|'}, {218, '+'}, {191, '+'}, {192, '+'},
           {217, '+'}, {197, '+'}, {206, '+'}, {180, '+'}, {176, '#'}, {177, '#'}, {178, '#'},
           {219, '#'}, {220, '#'}, {223, '#'}, {254, '#'}, {'A', 'A'}, {'~', '~'}, {' ', ' '},
           {0, ' '},   {255, ' '}, {128, 'C'}, {130, 'e'}, {154, 'U'}, {164, 'n'}, {225, 'B'},
           {228, 'S'}, {1, '?'},   {3, '?'},   {27, '?'},  {127, '?'}, {241, '?'}, {168, '?'}})
    EXPECT_EQ(asciiGlyph(c.code), c.ascii) << "code " << int(c.code);
  for (int code = 0; code < 256; ++code) {
    const char c = asciiGlyph(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 32 && c < 127) << "code " << code;
  }
}

TEST(AsciiGlyphs, PageInAsciiSendsNoByteAboveSeven) {
  PageFrame frame;
  for (int i = 0; i < kRows * kColumns; ++i) {
    frame.page[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i % 256);
    frame.page[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i * 7 % 256);
  }
  for (ColourStrategy s :
       {ColourStrategy::indexedPalette, ColourStrategy::trueColour, ColourStrategy::colours16}) {
    FrontBuffer front;
    const TerminalStyle style{s, GlyphSet::ascii};
    const std::string bytes =
        renderFrame(front, frame.view, style, kTopLeft) + renderFinalPage(frame.view, style);
    for (const char c : bytes) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  }
  // A frame's corner, line and shade as the ASCII player sees them.
  PageFrame box;
  box.put(1, 1, 218, 7);
  box.put(1, 2, 196, 7);
  box.put(1, 3, 176, 7);
  FrontBuffer front;
  renderFrame(front, PageFrame().view, TerminalStyle{ColourStrategy::colours16, GlyphSet::ascii}, kTopLeft);
  EXPECT_EQ(renderFrame(front, box.view, TerminalStyle{ColourStrategy::colours16, GlyphSet::ascii}, kTopLeft),
            "\x1b[1;1H\x1b[37m+-#");
}

}  // namespace
}  // namespace kalbosh
