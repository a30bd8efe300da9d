#pragma once
// Which colours a terminal gets: the highest step of the ladder (the live palette, 24-bit colour,
// 256 colours, the 16 ANSI colours) that it is known to show, and why.

#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/screen_renderer.h"

namespace kalbosh {

// Asked at start-up after the kitty keyboard query and before the device attributes, whose
// answer ends them: the palette query; a 24-bit background followed by a query of what the
// colours now are (DECRQSS of SGR) and a reset; the version (XTVERSION); the secondary device
// attributes. Nothing is drawn in between.
inline constexpr std::string_view kColourQueries =
    "\x1b]4;0;?\x1b\\"
    "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
    "\x1b[>q"
    "\x1b[>c";

// What the terminal answered.
struct TerminalAnswers {
  bool palette = false;         // an entry of its palette
  bool trueColourEcho = false;  // the 24-bit colour it was given, reported back
  std::string version;          // its name and version (XTVERSION), printable ASCII only
  int secondaryKind = -1;       // the first number of its secondary device attributes
  bool kitty = false;           // its kitty keyboard flags
  bool attributes = false;      // its device attributes: no other answer is coming
};

// Takes one reply (a whole OSC, DCS or CSI string) into the answers; anything else is ignored.
void noteReply(TerminalAnswers& answers, std::string_view reply);

struct TerminalEnvironment {
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
};
TerminalEnvironment currentEnvironment();

struct ColourChoice {
  ColourStrategy strategy = ColourStrategy::colours16;
  std::string reason;  // for --help: "because ..."
};

ColourChoice chooseColours(const TerminalEnvironment& environment, const TerminalAnswers& answers);

// The step by the name --colours takes: palette, 24bit, 256 or 16. The palette of the Linux
// console is set its own way.
std::optional<ColourStrategy> colourStepNamed(std::string_view name, bool linuxConsole);
inline constexpr const char* kColourStepNames = "palette|24bit|256|16";
// What a step is, in words: "the live palette (OSC 4)", "24-bit colour", ...
std::string describeColourStep(ColourStrategy strategy);

}  // namespace kalbosh
