/*
 * Checks the two ways of turning a picture into terminal output: plain UTF-8 text, and text with
 * SGR colour sequences in sixteen colours or true colour. blankPicture() supplies a uniform page,
 * a test alters single cells where it needs to, and the rendered string is compared by content and
 * by total length.
 */
#include "tools/picture_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kalbosh {
namespace {

// Steps by two because the cells alternate between character code and attribute.
Picture blankPicture(std::uint8_t code, std::uint8_t attr) {
  Picture p;
  for (std::size_t i = 0; i < p.cells.size(); i += 2) {
    p.cells[i] = code;
    p.cells[i + 1] = attr;
  }
  return p;
}

TEST(PictureText, IsTwentyFiveRowsOfEightyGlyphs) {
  Picture p = blankPicture(0, 0x07);
  p.cells[cellOffset(1, 1)] = 1;
  p.cells[cellOffset(1, 2)] = 255;
  p.cells[cellOffset(1, 3)] = 32;
  p.cells[cellOffset(1, 4)] = 219;
  p.cells[cellOffset(25, 80)] = 'Z';
  const std::string text = pictureText(p);
  // Codes 255 and 32 both come out as a plain space, as does the code 0 that fills the rest of the
  // page.
  std::string first = "\u263A  \u2588" + std::string(76, ' ') + "\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  std::string last = std::string(79, ' ') + "Z\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
  // Sizes are in bytes, not glyphs. The first row has two three-byte glyphs: 3 + 2 + 3 + 76 + 1 =
  // 85, against 81 for the rows of spaces.
  EXPECT_EQ(text.size(), first.size() + std::size_t{23} * 81 + last.size());
}

struct ColourCase {
  std::uint8_t attribute;
  TerminalColours colours;
  const char* sgr;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << "attribute " << int(c.attribute); }
};

class PictureInColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(PictureInColour, StartsEveryRowWithTheCellColours) {
  const auto& c = GetParam();
  const std::string out = pictureInColour(blankPicture('#', c.attribute), c.colours);
  const std::string row = std::string(c.sgr) + std::string(80, '#') + "\x1b[0m\n";
  EXPECT_EQ(out.substr(0, row.size()), row);
  EXPECT_EQ(out.size(), 25 * row.size());
}

// Attribute 0x9E splits into bit 7 (blink, SGR 5), background 1 (blue, 44) and foreground 14
// (yellow, 93). Foregrounds 8 to 15 use the 90s codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureInColour,
    ::testing::Values(
        ColourCase{0x07, TerminalColours::sixteen, "\x1b[0;37;40m"},
        ColourCase{0x1E, TerminalColours::sixteen, "\x1b[0;93;44m"},    // yellow on blue
        ColourCase{0x9E, TerminalColours::sixteen, "\x1b[0;5;93;44m"},  // blinking
        ColourCase{0x36, TerminalColours::sixteen, "\x1b[0;33;46m"},    // brown on cyan
        ColourCase{0x48, TerminalColours::sixteen, "\x1b[0;90;41m"},    // dark grey on red
        ColourCase{0x1E, TerminalColours::trueColour, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        ColourCase{0x06, TerminalColours::trueColour, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},  // brown
        ColourCase{0xF8, TerminalColours::trueColour, "\x1b[0;5;38;2;85;85;85;48;2;170;170;170m"}));

TEST(PictureInColour, ChangesColoursOnlyWhereTheyChange) {
  Picture p = blankPicture('a', 0x07);
  p.cells[cellOffset(3, 10) + 1] = 0x1F;
  const std::string out = pictureInColour(p, TerminalColours::sixteen);
  // Only the single changed cell gets new colours: one sequence before it and one after it, none
  // between equal neighbours.
  EXPECT_NE(out.find("aaa\x1b[0;97;44ma\x1b[0;37;40maaa"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[0;97;44maa"), std::string::npos);
}

}  // namespace
}  // namespace kalbosh
