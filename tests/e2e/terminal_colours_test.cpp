// The colour step and the character set the terminal program picks on a pseudo-terminal that
// answers what a given kind of terminal answers, and the terminals it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/sent_codes.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::PtyOptions;
using testing::PtyTerminal;

// Runs the terminal program on pseudo-terminals with differing environments, answers and
// arguments, and judges its colours and characters from the bytes it wrote. To check the drawing,
// a test plays one session from title to farewell, and codesIn() strips the start-up probe and
// sorts the rest into SGR codes and palette settings. The codes must then be of the expected kind
// and, where a count is checked, numerous enough. Other checks read the text of --help, which
// names the choice and its reason.
constexpr const char* kTitleText = "secret word in six";
// The start-up probe for 24-bit colour: a colour set, asked back and reset; it draws nothing.
constexpr std::string_view kProbe = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";

// Plays the title and leaves it with Esc; everything the program wrote, from start to farewell.
std::string titleAndFarewell(PtyOptions options) {
  PtyTerminal terminal(std::move(options));
  EXPECT_TRUE(terminal.readUntilShown(kTitleText)) << terminal.output();
  // The condition is never met, so this reads for the whole 300 ms and the output also holds what
  // follows the first drawing.
  terminal.readUntil([] { return false; }, std::chrono::milliseconds(300));  // a blink phase or two
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_NE(terminal.output().find("Bye-bye!"), std::string::npos);
  return terminal.output();
}

using testing::SentCodes;
using testing::sixteenColourCode;

SentCodes codesIn(std::string bytes) {
  // The probe sets the background with 48;2;1;2;3, which would look like a 24-bit colour in a
  // session that draws with none. The bytes are a copy, so the caller's text stays whole.
  for (std::size_t at; (at = bytes.find(kProbe)) != std::string::npos;) bytes.erase(at, kProbe.size());
  return testing::sentCodes(bytes);
}

// Whether every SGR is 0 or 38;5;N / 48;5;N, and the count of those with colours.
bool only256ColourCodes(const SentCodes& codes, int& coloured) {
  coloured = 0;
  for (const std::vector<int>& p : codes.sgr)
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] == 0) continue;
      // {0, 38, 5, 15, 48, 5, 1} passes with two colours counted: the 0 is skipped, then k goes 1,
      // 4 and past the end. A sequence cut short, as {38, 5}, is refused because it has no colour
      // number.
      if (!((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5)) return false;
      ++coloured;
      // Steps over the 5 and the colour number, which may itself be 0, 38 or 48 and must not be
      // read as a code.
      k += 2;
    }
  return true;
}

TEST(TerminalColours, TermNaming256ColoursGets256ColourCodesOnly) {
  const SentCodes codes = codesIn(titleAndFarewell(PtyOptions{.environment = {{"TERM", "xterm-256color"}}}));
  int coloured = 0;
  EXPECT_TRUE(only256ColourCodes(codes, coloured));
  // Without a lower bound a program that sent no colours at all would pass the check above.
  EXPECT_GT(coloured, 20);
  // The message is put together only when the check fails, and then the list has a front.
  EXPECT_TRUE(codes.paletteSets.empty()) << codes.paletteSets.front();
}

TEST(TerminalColours, PlainXtermGetsSixteenColourCodesOnly) {
  const SentCodes codes = codesIn(titleAndFarewell(PtyOptions{.environment = {{"TERM", "xterm"}}}));
  int count = 0;
  for (const std::vector<int>& p : codes.sgr)
    for (int v : p) {
      EXPECT_TRUE(sixteenColourCode(v)) << ::testing::PrintToString(p);
      // Resets are left out of the count, or they alone could reach the limit.
      count += v != 0;
    }
  EXPECT_GT(count, 20);
  EXPECT_TRUE(codes.paletteSets.empty());
}

int trueColourCodes(const SentCodes& codes) {
  int rgb = 0;
  // {38, 2, 255, 255, 255, 48, 2, 0, 0, 170} counts 2, one for the text and one for the
  // background.
  for (const std::vector<int>& p : codes.sgr)
    for (std::size_t k = 0; k + 1 < p.size(); ++k)
      if ((p[k] == 38 || p[k] == 48) && p[k + 1] == 2) ++rgb;
  return rgb;
}

TEST(TerminalColours, ColorTermTruecolorGets24BitColour) {
  EXPECT_GT(trueColourCodes(codesIn(titleAndFarewell(
                PtyOptions{.environment = {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}}))),
            20);
}

TEST(TerminalColours, TerminalReportingThe24BitColourBackGetsIt) {
  EXPECT_GT(trueColourCodes(codesIn(
                titleAndFarewell(PtyOptions{.echoColour = true, .environment = {{"TERM", "xterm"}}}))),
            20);
  PtyTerminal help(
      PtyOptions{.echoColour = true, .environment = {{"TERM", "xterm"}}, .arguments = {"--help"}});
  ASSERT_TRUE(help.nextStatusReading());
  EXPECT_NE(help.output().find("(the terminal reported back a 24-bit colour it was given)"),
            std::string::npos)
      << help.output();
}

TEST(TerminalColours, PaletteAnswerGetsThePaletteSetAndIndexedCells) {
  const SentCodes codes =
      codesIn(titleAndFarewell(PtyOptions{.palette = true, .environment = {{"TERM", "xterm"}}}));
  // Exactly 16 also means that later frames do not send the palette again.
  EXPECT_EQ(codes.paletteSets.size(), 16u) << "the title sets every entry once";
  EXPECT_NE(std::find(codes.paletteSets.begin(), codes.paletteSets.end(), "\x1b]4;3;rgb:aa/55/00"),
            codes.paletteSets.end())
      << "brown";
}

TEST(TerminalColours, ColoursChosenByHandWinOverTheAnswers) {
  // The palette answer and the 256-colour TERM would each lead to a richer step; the option has to
  // beat both.
  const SentCodes codes = codesIn(titleAndFarewell(PtyOptions{
      .palette = true, .environment = {{"TERM", "xterm-256color"}}, .arguments = {"--colours", "16"}}));
  EXPECT_TRUE(codes.paletteSets.empty());
  for (const std::vector<int>& p : codes.sgr)
    for (int v : p) EXPECT_TRUE(sixteenColourCode(v)) << ::testing::PrintToString(p);
}

TEST(TerminalColours, HelpNamesTheStepTheTerminalGetsAndWhy) {
  struct Case {
    PtyOptions options;
    const char* step;
    const char* why;
  };
  // Each of the four steps appears once. The expected lines end in a carriage return and a newline
  // because the pseudo-terminal turns a newline into both; matching up to there keeps a longer
  // name from passing.
  for (Case& c : std::vector<Case>{
           {PtyOptions{.palette = true, .environment = {{"TERM", "xterm"}}, .arguments = {"--help"}},
            "Colours: the live palette (OSC 4)\r\n", "(the terminal answered the palette query)"},
           {PtyOptions{.environment = {{"TERM", "xterm"}}, .arguments = {"--help"}},
            "Colours: the 16 ANSI colours\r\n", "(nothing shows more"},
           {PtyOptions{.environment = {{"TERM", "rxvt-256color"}}, .arguments = {"--help"}},
            "Colours: 256 colours\r\n", "(TERM is rxvt-256color)"},
           {PtyOptions{.environment = {{"TERM", "xterm"}}, .arguments = {"--colours", "24bit", "--help"}},
            "Colours: 24-bit colour\r\n", "(chosen with --colours)"}}) {
    PtyTerminal terminal(c.options);
    ASSERT_TRUE(terminal.nextStatusReading());
    EXPECT_NE(terminal.output().find(c.step), std::string::npos) << terminal.output();
    EXPECT_NE(terminal.output().find(c.why), std::string::npos) << terminal.output();
    EXPECT_NE(terminal.output().find("Characters: UTF-8"), std::string::npos);
  }
}

// Piped into a pager, --help still names the step the game would take: it asks the controlling
// terminal. With no terminal at all (a new session, nothing on its input) it says so.
TEST(TerminalColours, HelpPipedAsksTheControllingTerminal) {
  const std::string piped =
      "exec 2>&1; " + testing::quoted(KALBOSH_TERMINAL_BIN) + " --help </dev/null | cat";
  PtyTerminal terminal(PtyOptions{
      .palette = true, .environment = {{"TERM", "xterm"}}, .arguments = {"-c", piped}, .program = "/bin/sh"});
  ASSERT_TRUE(terminal.nextStatusReading());
  EXPECT_NE(terminal.output().find("Colours: the live palette (OSC 4)\r\n"), std::string::npos)
      << terminal.output();
  EXPECT_EQ(terminal.output().find("no terminal to ask"), std::string::npos) << terminal.output();

  testing::TempDir dir;
  // setsid puts the program in a session that has no controlling terminal, and /dev/null and the
  // pipe leave it none on its input or output. The pipe adds no carriage return, so the line ends
  // in a plain newline.
  const testing::CommandOutcome alone =
      testing::runIn(dir.path(), "TERM=xterm setsid -w " + testing::quoted(KALBOSH_TERMINAL_BIN) +
                                     " --help </dev/null | cat");
  EXPECT_NE(alone.out.find("Colours: the 16 ANSI colours\n"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("there is no terminal to ask"), std::string::npos) << alone.out;
}

TEST(TerminalCharacters, LocaleWithoutUtf8GetsAsciiOnly) {
  const std::string out = titleAndFarewell(PtyOptions{.environment = {{"LC_ALL", "C"}}});
  // The cast matters where char is signed: byte 0xE2 would be -30 and pass as below 0x80. ASSERT
  // stops at the first such byte instead of reporting every one.
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80) << "byte " << i;
  EXPECT_NE(out.find("+--"), std::string::npos) << "the title's frame, with ASCII corners and lines";

  PtyTerminal help(PtyOptions{.environment = {{"LC_ALL", "C"}}, .arguments = {"--help"}});
  ASSERT_TRUE(help.nextStatusReading());
  EXPECT_NE(help.output().find("Characters: ASCII, because the locale's character set is"), std::string::npos)
      << help.output();
}

TEST(TerminalCharacters, DumbTerminalGetsOneLineAndNothingElse) {
  PtyTerminal terminal(PtyOptions{.environment = {{"TERM", "dumb"}}});
  const std::optional<int> status = terminal.nextStatusReading();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.rfind("kalbosh: ", 0), 0u) << out;
  EXPECT_NE(out.find("TERM is dumb"), std::string::npos) << out;
  // For empty output both sides would be npos, as size() - 1 wraps round, but the prefix check
  // above has failed by then.
  EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line";
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "nothing but the line";
}

}  // namespace
}  // namespace kalbosh
