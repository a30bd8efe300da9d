/*
 * Checks the text form of a picture, which parsePictureSource() reads and formatPictureSource()
 * writes. uniformSource() builds a complete valid source whose cells are all alike; the colour and
 * glyph tests parse it and look at single cells, and the rejection tests damage one line of it or
 * its end. Round trips are checked in both directions, so the formatter's exact spelling matters
 * as well as the parsed cells.
 */
#include "tools/picture_source.h"

#include <gtest/gtest.h>

#include <string>

namespace kalbosh {
namespace {

// A source of one picture: every glyph, foreground and background the same.
std::string uniformSource(const std::string& glyph, char fg, char bg) {
  std::string s = "kalbosh picture\nglyphs\n";
  for (int r = 0; r < 25; ++r) {
    s += '|';
    for (int c = 0; c < 80; ++c) s += glyph;
    s += "|\n";
  }
  s += "foreground\n";
  for (int r = 0; r < 25; ++r) s += std::string(80, fg) + "\n";
  s += "background\n";
  for (int r = 0; r < 25; ++r) s += std::string(80, bg) + "\n";
  return s;
}

// Every code 0..255 and every attribute 0..255 appear at least once.
Picture everyCodeAndAttribute() {
  Picture p;
  for (int i = 0; i < 2000; ++i) {
    p.cells[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i % 256);
    // 5 is odd, so i * 5 runs through all 256 attributes in each full block of 256 cells. Adding i
    // / 256 pairs each code with a different attribute in the next block: code 0 gets 0 in cell 0
    // and 1 in cell 256.
    p.cells[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>((i * 5 + i / 256) % 256);
  }
  return p;
}

TEST(PictureSource, EveryCodeAndAttributeRoundTrips) {
  const Picture p = everyCodeAndAttribute();
  const std::string source = formatPictureSource(p);
  EXPECT_EQ(parsePictureSource(source).cells, p.cells);
  // The second check compares text, so parsing and formatting again must reproduce the source byte
  // for byte.
  EXPECT_EQ(formatPictureSource(parsePictureSource(source)), source);
}

struct Colour {
  std::uint8_t attribute;
  char fg;
  char bg;
  friend void PrintTo(const Colour& c, std::ostream* os) { *os << c.fg << c.bg; }
};

class PictureSourceColours : public ::testing::TestWithParam<Colour> {};

TEST_P(PictureSourceColours, LettersGiveTheAttribute) {
  // The binding follows the member order of Colour, so reordering its fields would silently swap
  // the letters.
  const auto [attr, fg, bg] = GetParam();
  const Picture p = parsePictureSource(uniformSource("A", fg, bg));
  EXPECT_EQ(attribute(p, 1, 1), attr);
  EXPECT_EQ(attribute(p, 25, 80), attr);
  EXPECT_EQ(formatPictureSource(p), uniformSource("A", fg, bg));
}

// A capital foreground letter adds 8 to the colour, and a capital background letter sets the blink
// bit. Attribute 0x9E is foreground 14, 'Y', and background 1 with blink, 'B'; 'k' on 'K' is
// therefore 0x80 rather than 0x00.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSourceColours,
                         ::testing::Values(Colour{0x07, 'w', 'k'},    // light grey on black
                                           Colour{0x00, 'k', 'k'},    // black on black
                                           Colour{0x1F, 'W', 'b'},    // bright white on blue
                                           Colour{0x2A, 'G', 'g'},    // light green on green
                                           Colour{0x3B, 'C', 'c'},    // light cyan on cyan
                                           Colour{0x4C, 'R', 'r'},    // light red on red
                                           Colour{0x5D, 'M', 'm'},    // light magenta on magenta
                                           Colour{0x6E, 'Y', 'y'},    // yellow on brown
                                           Colour{0x78, 'K', 'w'},    // dark grey on light grey
                                           Colour{0x9E, 'Y', 'B'},    // blinking yellow on blue
                                           Colour{0x80, 'k', 'K'},    // blinking black on black
                                           Colour{0xF6, 'y', 'W'}));  // blinking brown on light grey

struct GlyphCase {
  const char* glyph;
  std::uint8_t code;
  friend void PrintTo(const GlyphCase& g, std::ostream* os) { *os << "code " << int(g.code); }
};

class PictureSourceGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(PictureSourceGlyphs, MapToCodePage437) {
  const Picture p = parsePictureSource(uniformSource(GetParam().glyph, 'w', 'k'));
  EXPECT_EQ(glyphCode(p, 13, 40), GetParam().code);
}

// Codes 0, 32 and 255 all look blank, so each has a spelling of its own here; sharing one would
// lose the code on a round trip. The '|' case makes rows of 82 bars, which can be read only by
// counting columns, not by searching for the closing bar.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSourceGlyphs,
                         ::testing::Values(GlyphCase{" ", 32}, GlyphCase{"\u00A0", 255},
                                           GlyphCase{"\u2400", 0}, GlyphCase{"\u263A", 1},
                                           GlyphCase{"\u2302", 127}, GlyphCase{"\u00C7", 128},
                                           GlyphCase{"\u2588", 219}, GlyphCase{"\u2580", 223},
                                           GlyphCase{"\u2554", 201}, GlyphCase{"K", 'K'},
                                           GlyphCase{"|", '|'}));

struct BadSource {
  const char* name;
  std::string source;
  const char* message;
  friend void PrintTo(const BadSource& b, std::ostream* os) { *os << b.name; }
};

// Lines count from 1, and the text comes without its newline. The line must exist: when no newline
// is found, npos + 1 wraps to 0 and the search starts again at the top.
std::string replaceLine(std::string source, int line, const std::string& text) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = source.find('\n', start) + 1;
  const std::size_t end = source.find('\n', start);
  return source.replace(start, end - start, text);
}

const std::string kGood = uniformSource("\u2591", 'B', 'b');
// A valid row 82 columns wide, so a space appended to it lands in column 83.
const std::string kRow = "|" + std::string(80, 'x') + "|";

class PictureSourceRejects : public ::testing::TestWithParam<BadSource> {};

TEST_P(PictureSourceRejects, NamingTheLine) {
  try {
    parsePictureSource(GetParam().source);
    FAIL() << "accepted";
  } catch (const PictureError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSourceRejects,
    ::testing::Values(
        BadSource{"Empty", "", "line 1: the source ends"},
        BadSource{"NoFirstLine", replaceLine(kGood, 1, "picture"),
                  "line 1: expected the line \"kalbosh picture\""},
        BadSource{"NoBars", replaceLine(kGood, 5, std::string(80, 'x')),
                  "line 5, column 1: a glyph row starts with |"},
        BadSource{"ShortGlyphRow", replaceLine(kGood, 4, "|" + std::string(79, 'x') + "|"),
                  "line 4, column 82: expected the closing |"},
        BadSource{"GlyphRowEndsEarly", replaceLine(kGood, 4, "|xyz"),
                  "line 4, column 5: the row has 3 glyphs"},
        BadSource{"LongGlyphRow", replaceLine(kGood, 27, "|" + std::string(81, 'x') + "|"),
                  "line 27, column 82: expected the closing |"},
        BadSource{"AfterTheBar", replaceLine(kGood, 3, kRow + " "), "line 3, column 83: nothing may follow"},
        BadSource{"NotInTheCodePage", replaceLine(kGood, 3, "|\u20AC" + std::string(79, 'x') + "|"),
                  "line 3, column 2: U+20AC is no glyph"},
        BadSource{"MalformedUtf8", replaceLine(kGood, 3, "|\xE2\x94" + std::string(79, 'x') + "|"),
                  "line 3, column 2: malformed UTF-8"},
        BadSource{"NoForegroundLine", replaceLine(kGood, 28, "fg"),
                  "line 28: expected the line \"foreground\""},
        BadSource{"ShortColourRow", replaceLine(kGood, 30, std::string(79, 'w')),
                  "line 30, column 1: the foreground row has 79"},
        BadSource{"UnknownColour", replaceLine(kGood, 60, std::string(10, 'b') + "x" + std::string(69, 'b')),
                  "line 60, column 11: 'x' is no colour letter"},
        BadSource{"Truncated", kGood.substr(0, kGood.size() - 81),
                  "line 79: the source ends; expected row 25 of the background"},
        BadSource{"TrailingLine", kGood + "\n", "line 80: nothing may follow"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace kalbosh
