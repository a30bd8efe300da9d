// The terminal program's --contrast-colours and --reduced-flashing on a pseudo-terminal: the
// title picture's green and brown go out in the contrast colours, in 24-bit cells and in the
// terminal's own palette alike; without the option they stay the PC's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/shell_command.h"

namespace kalbosh {
namespace {

using testing::PtyOptions;
using testing::PtyTerminal;

// What the program sent while the title was up, before Esc.
std::string titleBytes(std::vector<std::string> arguments, bool palette) {
  PtyOptions options;
  options.arguments = std::move(arguments);
  options.palette = palette;
  PtyTerminal terminal(options);
  EXPECT_TRUE(terminal.readUntilShown("secret word in six")) << terminal.output();
  terminal.readUntil([] { return false; }, std::chrono::milliseconds(200));
  std::string title = terminal.output();
  terminal.type("\x1b");
  const std::optional<int> status = terminal.nextStatusReading();
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  return title;
}

bool has(const std::string& bytes, const std::string& what) { return bytes.find(what) != std::string::npos; }

TEST(TerminalComfortOptions, ContrastColoursReachTheCellsIn24BitColour) {
  const std::string pc = titleBytes({"--colours", "24bit"}, false);
  const std::string contrast =
      titleBytes({"--colours", "24bit", "--contrast-colours", "--reduced-flashing"}, false);
  EXPECT_TRUE(has(pc, ";2;0;170;0m") || has(pc, ";2;0;170;0;")) << "the PC's green";
  EXPECT_TRUE(has(pc, ";2;170;85;0m") || has(pc, ";2;170;85;0;")) << "the PC's brown";
  EXPECT_FALSE(has(contrast, ";2;0;170;0")) << "no PC green with contrast colours";
  EXPECT_FALSE(has(contrast, ";2;170;85;0")) << "no PC brown with contrast colours";
  EXPECT_TRUE(has(contrast, ";2;0;90;105")) << "right place's dark teal";
  EXPECT_TRUE(has(contrast, ";2;150;75;0")) << "wrong place's deep orange";
}

TEST(TerminalComfortOptions, ContrastColoursSetTheTerminalsPalette) {
  const std::string pc = titleBytes({"--colours", "palette"}, true);
  const std::string contrast = titleBytes({"--colours", "palette", "--contrast-colours"}, true);
  // ANSI 2 is the PC's green, ANSI 3 its brown.
  EXPECT_TRUE(has(pc, "\x1b]4;2;rgb:00/aa/00")) << "the PC's green";
  EXPECT_TRUE(has(pc, "\x1b]4;3;rgb:aa/55/00")) << "the PC's brown";
  EXPECT_TRUE(has(contrast, "\x1b]4;2;rgb:00/5a/69"));
  EXPECT_TRUE(has(contrast, "\x1b]4;3;rgb:96/4b/00"));
}

TEST(TerminalComfortOptions, TheHelpOfBothProgramsNamesThem) {
  for (const char* program : {KALBOSH_TERMINAL_BIN, KALBOSH_HEADLESS_BIN}) {
    const testing::CommandOutcome run =
        testing::runIn(KALBOSH_PICTURE_DIR, testing::quoted(program) + " --help </dev/null 2>&1");
    EXPECT_EQ(run.status, 0) << program;
    EXPECT_TRUE(has(run.out, "--reduced-flashing")) << program << "\n" << run.out;
    EXPECT_TRUE(has(run.out, "--contrast-colours")) << program << "\n" << run.out;
  }
}

}  // namespace
}  // namespace kalbosh
