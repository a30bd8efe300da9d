/*
 * Checks three ways to print text that may hold terminal controls, each row running one text
 * through all of them. One always quotes, one quotes only where the text is empty or needs an
 * escape, and one escapes without adding quotes. Cutting a text at a length limit is tested apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/files/shown_name.h"

namespace kalbosh {
namespace {

struct Shown {
  std::string text;
  std::string quoted;   // quotedText(text)
  std::string asName;   // shownName(text)
  std::string escaped;  // escapedControls(text)
};

class ShownText : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownText, NoByteATerminalActsOnIsLeft) {
  const Shown& c = GetParam();
  EXPECT_EQ(quotedText(c.text), c.quoted);
  EXPECT_EQ(shownName(c.text), c.asName);
  EXPECT_EQ(escapedControls(c.text), c.escaped);
}

// Bytes are escaped one at a time, so the two bytes of an accented letter come out as \xC3\xA9; a
// space alone brings no quotes. In the last row the quoting forms double the backslash and the
// unquoted one leaves it. Some literals are split because a hex escape takes in every hex digit
// that follows it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    ::testing::Values(Shown{"none.bsv", "'none.bsv'", "none.bsv", "none.bsv"},
                      Shown{"my pictures/x.bsv", "'my pictures/x.bsv'", "my pictures/x.bsv",
                            "my pictures/x.bsv"},
                      Shown{"", "''", "''", ""},
                      Shown{"evil/\x1b]0;TITLE\ax.bsv", "'evil/\\x1B]0;TITLE\\x07x.bsv'",
                            "'evil/\\x1B]0;TITLE\\x07x.bsv'", "evil/\\x1B]0;TITLE\\x07x.bsv"},
                      Shown{"line\nbreak\r\x7f", "'line\\x0Abreak\\x0D\\x7F'", "'line\\x0Abreak\\x0D\\x7F'",
                            "line\\x0Abreak\\x0D\\x7F"},
                      // C1 controls as UTF-8 (CSI is U+009B) and as the raw byte, and any other UTF-8.
                      Shown{"\xc2\x9b"
                            "31m\x9b"
                            "caf\xc3\xa9",
                            "'\\xC2\\x9B31m\\x9Bcaf\\xC3\\xA9'", "'\\xC2\\x9B31m\\x9Bcaf\\xC3\\xA9'",
                            "\\xC2\\x9B31m\\x9Bcaf\\xC3\\xA9"},
                      // Inside quotes, a quote or a backslash of the name cannot pass for the quoting.
                      Shown{"it's \\x41", "'it\\'s \\\\x41'", "'it\\'s \\\\x41'", "it's \\x41"}));

TEST(ShownText, ALongTextIsCutAndItsLengthTold) {
  EXPECT_EQ(quotedText(std::string(6000, '0'), 40), "'" + std::string(40, '0') + "... (6000 bytes)'");
  // Unsplit, \x01b would be read as the single byte 0x1B.
  EXPECT_EQ(quotedText("a\x01"
                       "b",
                       40),
            "'a\\x01b'");
  // Exactly at the limit nothing is cut and no length is told.
  EXPECT_EQ(quotedText(std::string(40, 'x'), 40), "'" + std::string(40, 'x') + "'");
}

}  // namespace
}  // namespace kalbosh
