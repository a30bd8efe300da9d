// The step of the colour ladder a terminal gets, from what it answers and what the environment
// says of it.
#include "hosts/terminal/colour_ladder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalbosh {
namespace {

// Notes the replies one after the other in a single TerminalAnswers, as they would gather during a
// query. An empty list stands for a terminal that stays silent.
TerminalAnswers answersTo(const std::vector<std::string>& replies) {
  TerminalAnswers answers;
  for (const std::string& reply : replies) noteReply(answers, reply);
  return answers;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The field reasonMentions need only occur somewhere in the reason, which leaves the
// rest of its wording free.
struct LadderCase {
  const char* name;
  const char* term;
  const char* colorTerm;
  std::vector<std::string> replies;
  ColourStrategy expected;
  const char* reasonMentions;
};

class Ladder : public ::testing::TestWithParam<LadderCase> {};

// The reason is checked along with the step, because two cases can reach the same step by
// different proofs: trueColour comes from a colour reported back, from tmux or from COLORTERM.
TEST_P(Ladder, TakesTheHighestStepTheTerminalIsKnownToShow) {
  const LadderCase& c = GetParam();
  const ColourChoice choice = chooseColours({c.term, c.colorTerm}, answersTo(c.replies));
  EXPECT_EQ(choice.strategy, c.expected);
  EXPECT_NE(choice.reason.find(c.reasonMentions), std::string::npos) << choice.reason;
}

// An answer to the device attributes query. It raises no step by itself: the case nothingMore has
// only this and stays at colours16.
const std::string kDeviceAttributes = "\x1b[?62;22c";

// The cases also fix which proof wins. A palette answer beats a COLORTERM of truecolor. A
// secondary answer that starts with 84 gives tmux 24-bit colour although TERM is only screen,
// while one that starts with 83 keeps COLORTERM from counting, so that TERM alone decides between
// 16 and 256 colours.
INSTANTIATE_TEST_SUITE_P(
    Steps, Ladder,
    ::testing::Values(
        // xterm, VTE, kitty: the palette query is answered, so the palette itself is set.
        LadderCase{"paletteAnswer",
                   "xterm-256color",
                   "truecolor",
                   {"\x1b]4;0;rgb:0000/0000/0000\x1b\\", kDeviceAttributes},
                   ColourStrategy::indexedPalette,
                   "palette query"},
        LadderCase{
            "linuxConsole", "linux", "", {kDeviceAttributes}, ColourStrategy::linuxPalette, "Linux console"},
        // The 24-bit colour reported back, in xterm's form and in the plain one.
        LadderCase{"echoWithColons",
                   "xterm",
                   "",
                   {"\x1bP1$r0;48:2::1:2:3m\x1b\\", kDeviceAttributes},
                   ColourStrategy::trueColour,
                   "reported back"},
        LadderCase{"echoWithSemicolons",
                   "xterm",
                   "",
                   {"\x1bP1$r48;2;1;2;3m\x1b\\", kDeviceAttributes},
                   ColourStrategy::trueColour,
                   "reported back"},
        // A report of other colours, or of a request not understood, proves nothing.
        LadderCase{"echoOfAnotherColour",
                   "xterm",
                   "",
                   {"\x1bP1$r0;48;5;16m\x1b\\", kDeviceAttributes},
                   ColourStrategy::colours16,
                   "TERM (xterm)"},
        LadderCase{"echoRefused",
                   "xterm",
                   "",
                   {"\x1bP0$r\x1b\\", kDeviceAttributes},
                   ColourStrategy::colours16,
                   "TERM (xterm)"},
        LadderCase{"tmuxByName",
                   "screen",
                   "",
                   {"\x1bP>|tmux 3.3a\x1b\\", "\x1b[>84;0;0c", kDeviceAttributes},
                   ColourStrategy::trueColour,
                   "tmux 3.3a"},
        LadderCase{"tmuxByKind",
                   "screen",
                   "",
                   {"\x1b[>84;0;0c", kDeviceAttributes},
                   ColourStrategy::trueColour,
                   "tmux"},
        LadderCase{"colorTermTruecolor",
                   "xterm",
                   "truecolor",
                   {kDeviceAttributes},
                   ColourStrategy::trueColour,
                   "COLORTERM is truecolor"},
        LadderCase{"colorTerm24bit", "vt220", "24bit", {}, ColourStrategy::trueColour, "COLORTERM is 24bit"},
        // GNU screen passes on the COLORTERM of the terminal around it but shows no 24-bit colour.
        LadderCase{"gnuScreenWithOuterColorTerm",
                   "screen",
                   "truecolor",
                   {"\x1b[>83;40900;0c", "\x1b[?1;2c"},
                   ColourStrategy::colours16,
                   "TERM (screen)"},
        LadderCase{"gnuScreen256",
                   "screen-256color",
                   "truecolor",
                   {"\x1b[>83;40900;0c", "\x1b[?1;2c"},
                   ColourStrategy::colours256,
                   "TERM is screen-256color"},
        // macOS Terminal: xterm-256color, no answer beyond the device attributes.
        LadderCase{"term256",
                   "xterm-256color",
                   "",
                   {"\x1b[>1;95;0c", "\x1b[?1;2c"},
                   ColourStrategy::colours256,
                   "TERM is xterm-256color"},
        LadderCase{"xtermByKind",
                   "xterm",
                   "",
                   {"\x1b[>41;390;0c", kDeviceAttributes},
                   ColourStrategy::colours256,
                   "xterm"},
        LadderCase{
            "nothingMore", "xterm", "", {kDeviceAttributes}, ColourStrategy::colours16, "TERM (xterm)"},
        LadderCase{"noTermAtAll", "", "", {}, ColourStrategy::colours16, "nothing shows more"},
        // A COLORTERM that says something else is no proof.
        LadderCase{"colorTermOther",
                   "xterm",
                   "yes",
                   {kDeviceAttributes},
                   ColourStrategy::colours16,
                   "TERM (xterm)"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(TerminalAnswers, RepliesAreSortedByKind) {
  // The kitty flags and the device attributes both begin with Esc [ ? and differ in the last byte,
  // u against c, so a test of the beginning alone would mix them up.
  TerminalAnswers answers = answersTo({"\x1b[?1u", "\x1bP>|kitty(0.26.5)\x1b\\", "\x1b[>1;4000;19c"});
  EXPECT_TRUE(answers.kitty);
  EXPECT_FALSE(answers.attributes) << "the kitty flags are no device attributes";
  EXPECT_EQ(answers.version, "kitty(0.26.5)");
  // Only the first number of the secondary answer is the kind: 1 out of 1;4000;19.
  EXPECT_EQ(answers.secondaryKind, 1);
  EXPECT_FALSE(answers.palette);
  // A later reply adds to what is already noted, and the numbers before the final c do not matter
  // for this flag.
  noteReply(answers, "\x1b[?64;1;2c");
  EXPECT_TRUE(answers.attributes);
}

TEST(TerminalAnswers, VersionKeepsOnlyPrintableText) {
  // A hostile answer may not put control codes into the help text.
  const TerminalAnswers answers = answersTo({"\x1bP>|evil\x07\x1b[2Jterm\x1b\\"});
  EXPECT_EQ(answers.version.find('\x1b'), std::string::npos);
  EXPECT_EQ(answers.version.find('\x07'), std::string::npos);
  // Only the control bytes go. The [2J that followed the Esc is printable and stays, harmless as
  // text once its Esc is missing.
  EXPECT_EQ(answers.version, "evil[2Jterm");
}

// The flag decides only what palette means: linuxPalette when it is true, indexedPalette when it
// is false. The name 16 gives colours16 with the flag set as well.
TEST(ColourSteps, NamesOfTheCommandLine) {
  EXPECT_EQ(colourStepNamed("palette", false), ColourStrategy::indexedPalette);
  EXPECT_EQ(colourStepNamed("palette", true), ColourStrategy::linuxPalette);
  EXPECT_EQ(colourStepNamed("24bit", false), ColourStrategy::trueColour);
  EXPECT_EQ(colourStepNamed("256", false), ColourStrategy::colours256);
  EXPECT_EQ(colourStepNamed("16", true), ColourStrategy::colours16);
  // Names must match exactly, in case and in length, and the empty string is no name. The word
  // truecolor counts as a value of COLORTERM but not as a step here, where the name is 24bit.
  for (const char* wrong : {"", "8", "truecolor", "Palette", "256color"})
    EXPECT_FALSE(colourStepNamed(wrong, false)) << wrong;
}

}  // namespace
}  // namespace kalbosh
