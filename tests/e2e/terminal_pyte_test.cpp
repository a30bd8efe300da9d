// The terminal program's bytes fed to pyte, a terminal emulator nobody here wrote, show cell for
// cell the page the headless runner shows: glyphs, and colours after the palette, in every step
// of the colour ladder (with that step's approximation of the EGA colours), on a terminal of
// the page's own size and on a bigger one. The program runs with its time of day held, as the
// runner's `clock` holds it, so both play the same secret word.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/ega_palette.h"
#include "console/page.h"
#include "tests/support/held_clock_game.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/script_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using testing::absentFrom;
using testing::headlessPage;
using testing::kHeldClock;
using testing::Page;
using testing::PtyOptions;
using testing::PtyTerminal;
using testing::repeated;
using testing::secretWord;
using testing::threeMarkGuess;

enum class Step { palette, trueColour, colours256, colours16 };

struct TerminalSetup {
  Step step;
  unsigned short rows, columns;
};

std::string stepName(Step s) {
  switch (s) {
    case Step::palette:
      return "palette";
    case Step::trueColour:
      return "24bit";
    case Step::colours256:
      return "256";
    case Step::colours16:
      return "16";
  }
  return "";
}

// The terminal each step is meant for, as the program finds it out (no --colours).
PtyOptions terminalFor(const TerminalSetup& s) {
  PtyOptions o;
  o.program = KALBOSH_HELD_CLOCK_BIN;
  o.arguments = {kHeldClock};
  o.rows = s.rows;
  o.columns = s.columns;
  switch (s.step) {
    case Step::palette:
      o.palette = true;
      break;
    case Step::trueColour:
      o.environment = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
      break;
    case Step::colours256:
      o.environment = {{"TERM", "xterm-256color"}};
      break;
    case Step::colours16:
      o.environment = {{"TERM", "xterm"}};
      break;
  }
  return o;
}

std::string hex(std::uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06x", rgb);
  return buf;
}

// The colour each step shows for a display colour, as pyte reports it. The 256-colour entries
// nearest to the EGA colours the game uses, and the cube's and ramp's colours, worked out by hand.
std::string shownColour(Step step, int displayColour) {
  static const std::map<int, int> nearest256 = {{0, 16},   {1, 19},   {2, 34},   {3, 37},  {4, 124}, {5, 127},
                                                {20, 130}, {7, 248},  {56, 240}, {57, 63}, {58, 83}, {59, 87},
                                                {60, 203}, {61, 207}, {62, 227}, {63, 231}};
  switch (step) {
    case Step::palette:
    case Step::trueColour:
      return hex(egaRgb(static_cast<std::uint8_t>(displayColour)));
    case Step::colours256: {
      const int index = nearest256.at(displayColour);
      if (index >= 232) return hex(0x010101u * static_cast<std::uint32_t>(8 + 10 * (index - 232)));
      constexpr std::uint32_t level[6] = {0, 95, 135, 175, 215, 255};
      const int c = index - 16;
      return hex(level[c / 36] << 16 | level[c / 6 % 6] << 8 | level[c % 6]);
    }
    case Step::colours16: {
      // The PC colour showing it by default, in the ANSI order (blue and red change places).
      int n = 0;
      while (kDefaultPalette[static_cast<std::size_t>(n)] != displayColour) ++n;
      constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      return "a" + std::to_string(ansi[n & 7] + (n & 8));
    }
  }
  return "";
}

struct PyteCell {
  char32_t glyph = U' ';
  std::string fg, bg;
};
using PyteScreen = std::vector<std::vector<PyteCell>>;

// pyte's screens at the offsets, in their order.
std::vector<PyteScreen> pyteScreens(const std::string& bytes, const std::vector<std::size_t>& offsets,
                                    int columns, int rows) {
  testing::TempDir dir;
  std::ofstream(dir / "bytes", std::ios::binary) << bytes;
  std::string command = testing::quoted(KALBOSH_PYTE_PYTHON) + " " + testing::quoted(KALBOSH_PYTE_SCREEN) +
                        " " + std::to_string(columns) + " " + std::to_string(rows) + " " +
                        testing::quoted(dir / "bytes");
  for (std::size_t o : offsets) command += " " + std::to_string(o);
  const testing::CommandOutcome run = testing::runIn(dir.path(), command);
  std::vector<PyteScreen> screens;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("screen ", 0) == 0) {
      screens.emplace_back();
      continue;
    }
    if (screens.empty()) continue;
    std::vector<PyteCell> row;
    std::istringstream cells(line);
    for (std::string cell; cells >> cell;) {
      const std::size_t a = cell.find(','), b = cell.find(',', a + 1);
      row.push_back({static_cast<char32_t>(std::stoul(cell.substr(0, a), nullptr, 16)),
                     cell.substr(a + 1, b - a - 1), cell.substr(b + 1)});
    }
    screens.back().push_back(row);
  }
  return screens;
}

// How a cell of pyte's screen differs from the page's cell (row pr, column pc), or nothing. A
// blinking character may be in either phase; a blank shows no foreground and the full block no
// background.
std::optional<std::string> cellDifference(const PyteCell& cell, const Page& page, int pr, int pc, Step step) {
  const char32_t glyph = page.glyphs[static_cast<std::size_t>(pr - 1)][static_cast<std::size_t>(pc - 1)];
  const int attr = testing::attribute(page.attrs, pr, pc);
  const bool blank = glyph == U' ' || glyph == U'\u00A0';
  const bool blinking = attr & 0x80;
  if (cell.glyph != (blank ? U' ' : glyph) && !(blinking && cell.glyph == U' '))
    return "glyph U+" + hex(cell.glyph) + " for U+" + hex(glyph);
  const std::string fg = shownColour(step, page.palette[static_cast<std::size_t>(attr & 15)]);
  const std::string bg = shownColour(step, page.palette[static_cast<std::size_t>((attr >> 4) & 7)]);
  // Among the 16, letters too faint on their background in common palettes are black.
  const bool legible = step == Step::colours16 && cell.fg == "a0";
  if (cell.glyph != U' ' && cell.fg != fg && !legible) return "foreground " + cell.fg + " for " + fg;
  if (glyph != U'\u2588' && cell.bg != bg) return "background " + cell.bg + " for " + bg;
  return std::nullopt;
}

// The first difference between pyte's screen and the page centred in it, or nothing; around the
// page the terminal is black.
std::optional<std::string> difference(const PyteScreen& shown, const Page& page, Step step, int rows,
                                      int columns) {
  if (static_cast<int>(shown.size()) != rows) return "pyte gave " + std::to_string(shown.size()) + " rows";
  const int top = (rows - kRows) / 2, left = (columns - kColumns) / 2;
  const std::string black = step == Step::colours16 ? "a0" : "000000";
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const PyteCell& cell = shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const bool inPage = r >= top && r < top + kRows && c >= left && c < left + kColumns;
      std::optional<std::string> wrong;
      if (inPage)
        wrong = cellDifference(cell, page, r - top + 1, c - left + 1, step);
      else if (cell.glyph != U' ' || cell.bg != black)
        wrong = "the surround is not black: " + cell.bg;
      if (wrong) return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": " + *wrong;
    }
  return std::nullopt;
}

// Whether one of the screens pyte showed at a state's moments is one of its pages; if none is, the
// difference of the last screen from the last page it differs from ("no screen" without one).
std::optional<std::string> unmatched(const std::vector<PyteScreen>& screens, std::size_t first,
                                     std::size_t count, const std::vector<Page>& pages,
                                     const TerminalSetup& setup) {
  std::string lastDifference = "no screen";
  bool matched = false;
  for (std::size_t k = 0; k < count; ++k)
    for (const Page& page : pages) {
      const auto d = difference(screens[first + k], page, setup.step, setup.rows, setup.columns);
      if (!d) matched = true;
      if (d && k + 1 == count) lastDifference = *d;
    }
  if (matched) return std::nullopt;
  return lastDifference;
}

// The win prompt's flicker: palette entry 0 black or red.
std::vector<Page> eitherFlicker(const Page& page) {
  Page red = page;
  red.palette[0] = red.palette[0] == 0 ? 4 : 0;
  return {page, red};
}

// Reads on for `ms`, noting where the output stood every 40 ms or so.
std::vector<std::size_t> sample(PtyTerminal& terminal, std::chrono::milliseconds span) {
  std::vector<std::size_t> offsets;
  auto last = PtyTerminal::Clock::now() - 1s;
  terminal.readUntil(
      [&] {
        if (PtyTerminal::Clock::now() - last >= 40ms &&
            (offsets.empty() || offsets.back() != terminal.output().size())) {
          offsets.push_back(terminal.output().size());
          last = PtyTerminal::Clock::now();
        }
        return false;
      },
      span);
  return offsets;
}

// Reads until nothing has come for `quiet`.
bool readUntilQuiet(PtyTerminal& terminal, std::chrono::milliseconds quiet) {
  std::size_t size = terminal.output().size();
  auto changed = PtyTerminal::Clock::now();
  return terminal.readUntil([&] {
    if (terminal.output().size() != size) {
      size = terminal.output().size();
      changed = PtyTerminal::Clock::now();
    }
    return PtyTerminal::Clock::now() - changed >= quiet;
  });
}

class PyteShowsTheRunnersPage : public ::testing::TestWithParam<TerminalSetup> {};

TEST_P(PyteShowsTheRunnersPage, TitleQuestionsBoardLossAndWinPrompt) {
  ASSERT_STRNE(KALBOSH_PYTE_PYTHON, "") << "a Python with pyte (Debian's python3-pyte) is needed";
  const TerminalSetup setup = GetParam();
  const std::string secret = secretWord("idle\nkey x\nidle\n");
  ASSERT_EQ(secret.size(), 5u) << "the runner's loss screen names no word";
  const std::string guess = threeMarkGuess(secret);
  ASSERT_FALSE(guess.empty());
  const std::string wrong = repeated(absentFrom(secret));

  // The runner's pages, and the scripts that reach them.
  std::string toLoss = "idle\nkey x\nidle\ntype " + guess + "\nkey Enter\nidle\n";
  for (int i = 0; i < 5; ++i)
    toLoss += "type " + wrong + "\nkey Enter\n" + (i < 4 ? "idle\n" : "wait 3000\n");
  const std::string nextSecret = secretWord(toLoss + "idle\n");
  ASSERT_EQ(nextSecret.size(), 5u);
  struct Expected {
    const char* name;
    Page page;
    std::vector<std::size_t> offsets;
  };
  std::vector<Expected> states = {
      {"title", headlessPage("idle\n"), {}},
      {"questions", headlessPage("idle\nkey F1\nwait 1500\n"), {}},
      {"scored board", headlessPage("idle\nkey x\nidle\ntype " + guess + "\nkey Enter\nidle\n"), {}},
      {"loss", headlessPage(toLoss), {}},
      {"win prompt", headlessPage(toLoss + "idle\ntype " + nextSecret + "\nkey Enter\nwait 15000\n"), {}},
  };
  for (const Expected& s : states) ASSERT_EQ(s.page.glyphs.size(), 25u) << s.name;
  ASSERT_EQ(testing::cells(states[4].page.glyphs, 18, 28, 24), U"PRESS ANY KEY TO GO BACK") << "no prompt";

  PtyTerminal terminal(terminalFor(setup));
  ASSERT_TRUE(terminal.readUntilShown("secret word in six"));
  states[0].offsets = sample(terminal, 600ms);
  terminal.type("\x1bOP");  // F1
  states[1].offsets = sample(terminal, 2000ms);
  terminal.type("x");  // back to the title
  ASSERT_TRUE(terminal.readUntilShown("secret word in six"));
  terminal.type("x");  // a game
  ASSERT_TRUE(readUntilQuiet(terminal, 500ms));
  terminal.type(guess + "\r");
  ASSERT_TRUE(readUntilQuiet(terminal, 700ms));
  states[2].offsets = {terminal.output().size()};
  for (int i = 0; i < 5; ++i) {
    terminal.type(wrong + "\r");
    if (i < 4) {
      ASSERT_TRUE(readUntilQuiet(terminal, 700ms));
    }
  }
  states[3].offsets = sample(terminal, 7000ms);  // the rows scored, the loss, and the next game
  ASSERT_TRUE(readUntilQuiet(terminal, 700ms));
  terminal.type(nextSecret + "\r");
  ASSERT_TRUE(terminal.readUntilShown("BACK", 40s))
      << "no win prompt after " << terminal.output().size() << " bytes";
  states[4].offsets = sample(terminal, 1500ms);

  std::vector<std::size_t> all;
  for (const Expected& s : states) all.insert(all.end(), s.offsets.begin(), s.offsets.end());
  const std::vector<PyteScreen> screens = pyteScreens(terminal.output(), all, setup.columns, setup.rows);
  ASSERT_EQ(screens.size(), all.size()) << "pyte did not show every screen asked for";
  std::size_t next = 0;
  for (const Expected& s : states) {
    const std::vector<Page> pages = &s == &states.back() ? eitherFlicker(s.page) : std::vector<Page>{s.page};
    const std::optional<std::string> mismatch = unmatched(screens, next, s.offsets.size(), pages, setup);
    next += s.offsets.size();
    EXPECT_FALSE(mismatch.has_value())
        << s.name << " (" << stepName(setup.step) << ", " << setup.columns << "x" << setup.rows
        << "), at the last screen " << mismatch.value_or("");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PyteShowsTheRunnersPage,
    ::testing::Values(TerminalSetup{Step::palette, 25, 80}, TerminalSetup{Step::palette, 30, 100},
                      TerminalSetup{Step::trueColour, 25, 80}, TerminalSetup{Step::trueColour, 30, 100},
                      TerminalSetup{Step::colours256, 25, 80}, TerminalSetup{Step::colours256, 30, 100},
                      TerminalSetup{Step::colours16, 25, 80}, TerminalSetup{Step::colours16, 30, 100}),
    [](const auto& instance) {
      return "colours" + stepName(instance.param.step) + "_" + std::to_string(instance.param.columns) + "x" +
             std::to_string(instance.param.rows);
    });

}  // namespace
}  // namespace kalbosh
