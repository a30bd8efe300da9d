// The terminal's answers to the start-up queries as a slow link delivers them: split after any
// byte with a gap, late, cut short or malformed. They are consumed whole: at the title the game
// neither ends nor starts, in the guess field no letter is typed. The test plays the terminal,
// sending the answers itself; the device attributes, the last answer, come after the others.
//
// The gaps are real ones but the outcome hangs on none of them: the program waits for the rest
// of a reply far longer than the longest gap here, so a slow machine only makes a gap longer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/page.h"
#include "tests/support/held_clock_game.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/script_run.h"
#include "tests/support/terminal_bytes_print.h"
#include "tests/support/virtual_terminal.h"

namespace kalbosh {
namespace {

using namespace std::chrono_literals;
using testing::PtyOptions;
using testing::PtyTerminal;

#define ESC "\x1b"

constexpr const char* kTitleText = "secret word in six";
constexpr const char* kFaqText = "Peanut";   // on the questions and answers only
constexpr const char* kBoardText = "PRESS";  // the game board's foot line
constexpr const char* kAttributes = ESC "[?62;22c";

// Answers as they reach the program: `first`, then `rest` after `gap`.
struct Delivery {
  const char* name;
  std::string first, rest;
  std::chrono::milliseconds gap;
};

std::ostream& operator<<(std::ostream& os, const Delivery& d) {
  os << d.name << ": \"";
  testing::printTerminalBytes(os, d.first) << "\" " << d.gap.count() << " ms \"";
  return testing::printTerminalBytes(os, d.rest) << '"';
}

PtyOptions slowLink() {
  PtyOptions o;
  o.program = KALBOSH_HELD_CLOCK_BIN;
  o.arguments = {testing::kHeldClock};
  o.attributes = false;
  o.environment = {{"COLORTERM", "truecolor"}};  // cells the test's own screen can read
  o.rows = 25;
  o.columns = 80;
  return o;
}

void deliver(PtyTerminal& terminal, const Delivery& d) {
  terminal.type(d.first);
  terminal.readFor(d.gap);  // reading on, as a terminal does
  terminal.type(d.rest);
}

const std::vector<Delivery>& deliveries() {
  static const std::vector<Delivery> all = {
      {"PaletteCutAfterItsEsc", ESC, "]4;0;rgb:0000/0000/0000" ESC "\\", 300ms},
      {"PaletteCutAfterItsEsc", ESC, "]4;0;rgb:0000/0000/0000" ESC "\\", 45ms},
      {"PaletteInTwoWrites", ESC "]4;0;rgb:0000", "/0000/0000" ESC "\\", 0ms},
      {"PaletteCutInsideItsEnd", ESC "]4;0;rgb:0000/0000/0000" ESC, "\\", 300ms},
      {"StatusCutAfterItsIntroducer", ESC "P", "1$r0;48:2::1:2:3m" ESC "\\", 80ms},
      {"VersionCutAfterItsIntroducer", ESC "P", ">|xterm(390)" ESC "\\", 300ms},
      {"AttributesCutAfterTheirIntroducer", ESC "[", ">41;390;0c", 80ms},
      {"AttributesCutAfterTheirIntroducer", ESC "[", ">41;390;0c", 300ms},
      {"MalformedString", ESC, "]A;rgb:0000" ESC "\\", 300ms},
      {"MalformedStatus", ESC "P" ESC "P", "1$r0m" ESC "\\", 80ms},
      {"CutShortByTheNextAnswer", ESC "]4;0;rgb:00", ESC "[>41;390;0c", 300ms},
      {"AllOfThemLate", "", ESC "]4;0;rgb:0000/0000/0000" ESC "\\" ESC "P>|xterm(390)" ESC "\\", 500ms},
  };
  return all;
}

class RepliesAtTheTitle : public ::testing::TestWithParam<Delivery> {};

TEST_P(RepliesAtTheTitle, NeitherEndNorStartAGame) {
  PtyTerminal terminal(slowLink());
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown("\x1b[c")) << "no queries";
  deliver(terminal, GetParam());
  terminal.type(kAttributes);
  // The title comes after the answers, or during them when they are late.
  ASSERT_TRUE(terminal.readUntil([&] { return terminal.output().find(kTitleText) != std::string::npos; }))
      << "no title";
  terminal.readFor(200ms);
  // F1 on the title shows the questions: no key of the replies started a game or ended this one.
  terminal.type(ESC "OP");
  EXPECT_TRUE(terminal.readUntilShown(kFaqText, 10s)) << "the questions did not come after the replies";
  EXPECT_FALSE(terminal.nextStatus(100ms)) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(SlowLink, RepliesAtTheTitle, ::testing::ValuesIn(deliveries()),
                         [](const auto& test) {
                           return std::string(test.param.name) + "_" + std::to_string(test.param.gap.count());
                         });

// The board's glyphs above its foot line (the guess field on the last of them) as the test's
// screen shows them; what blinks on the page is left out.
std::vector<std::u32string> board(const PtyTerminal& terminal, const testing::Page& page) {
  testing::VirtualTerminal screen(kRows, kColumns);
  screen.feed(terminal.output());
  std::vector<std::u32string> rows(kRows - 2);
  for (int r = 0; r < kRows - 2; ++r)
    for (int c = 0; c < kColumns; ++c)
      rows[static_cast<std::size_t>(r)] +=
          testing::attribute(page.attrs, r + 1, c + 1) & 0x80 ? U'?' : screen.cell(r, c).glyph;
  return rows;
}

std::vector<std::u32string> board(const testing::Page& page) {
  std::vector<std::u32string> rows(page.glyphs.begin(), page.glyphs.begin() + kRows - 2);
  for (int r = 0; r < kRows - 2; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (testing::attribute(page.attrs, r + 1, c + 1) & 0x80)
        rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = U'?';
  return rows;
}

class RepliesInTheGuessField : public ::testing::TestWithParam<Delivery> {};

TEST_P(RepliesInTheGuessField, TypeNoLetter) {
  const testing::Page typedAB = testing::headlessPage("idle\nkey x\nidle\ntype AB\nidle\n");
  const testing::Page typedABC = testing::headlessPage("idle\nkey x\nidle\ntype ABC\nidle\n");
  ASSERT_EQ(typedABC.glyphs.size(), 25u);
  PtyTerminal terminal(slowLink());
  ASSERT_GT(terminal.pid(), 0);
  ASSERT_TRUE(terminal.readUntilShown(kTitleText)) << "no title";
  // The answers withheld until the player is in a game: they come late, in the guess field.
  terminal.type("x");
  ASSERT_TRUE(terminal.readUntilShown(kBoardText)) << "no game";
  terminal.type("AB");
  ASSERT_TRUE(terminal.readUntil([&] { return board(terminal, typedAB) == board(typedAB); }))
      << "the letters typed are not shown";
  deliver(terminal, GetParam());
  terminal.type(kAttributes);
  terminal.type("C");
  EXPECT_TRUE(terminal.readUntil([&] { return board(terminal, typedABC) == board(typedABC); }, 10s))
      << "the guess field is not A, B, C alone";
  EXPECT_FALSE(terminal.nextStatus(100ms)) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(SlowLink, RepliesInTheGuessField, ::testing::ValuesIn(deliveries()),
                         [](const auto& test) {
                           return std::string(test.param.name) + "_" + std::to_string(test.param.gap.count());
                         });

}  // namespace
}  // namespace kalbosh
