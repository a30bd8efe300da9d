/*
 * Gathers evidence of what a terminal can show and turns it into one colour strategy with a reason
 * fit for printing. Replies go one by one through noteReply, which only adds to the answers and
 * may see them in any order. chooseColours then weighs them together with TERM and COLORTERM, and
 * the first rule that matches wins, so the order of its tests is the policy. The remaining
 * functions translate between strategies and words.
 */
#include "hosts/terminal/colour_ladder.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace kalbosh {
namespace {

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The parameters of a reply split at ';' and ':', empty ones kept.
std::vector<std::string_view> fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Runs one past the end so that the last field is stored too: "48:2::1" gives "48", "2", "" and
  // "1", and an empty text gives one empty field.
  for (std::size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == ';' || s[i] == ':') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// "1$r ... m": the colours now set, in either form (48;2;1;2;3 or 48:2:[space]:1:2:3).
bool reportsTheColourGiven(std::string_view status) {
  if (!startsWith(status, "1$r") || !endsWith(status, "m")) return false;
  // Takes off the three bytes of "1$r" and the final "m"; the shortest text that gets here,
  // "1$rm", leaves nothing.
  const std::vector<std::string_view> f = fields(status.substr(3, status.size() - 4));
  auto isRgb = [&](std::size_t at) {
    return at + 2 < f.size() && f[at] == "1" && f[at + 1] == "2" && f[at + 2] == "3";
  };
  // The pair may stand after other attributes, so each position is tried. In "0;48:2::1:2:3" it is
  // found at i = 1; the field at i + 2 is the empty colour space, so the match comes from i + 3.
  for (std::size_t i = 0; i + 1 < f.size(); ++i)
    if (f[i] == "48" && f[i + 1] == "2" && (isRgb(i + 2) || isRgb(i + 3))) return true;
  return false;
}

// The result is quoted in messages, so control bytes and anything beyond ASCII are dropped and the
// length stops at 48. Bytes from 0x80 up fail the test whether char is signed or not.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= 0x20 && c < 0x7f && out.size() < 48) out += c;
  return out;
}

// Names in a version answer of terminals that show 24-bit colour.
constexpr std::string_view kTrueColourNames[] = {"tmux",  "kitty",  "foot",    "WezTerm", "iTerm2",
                                                 "xterm", "mintty", "contour", "ghostty", "Konsole"};

// Secondary device attributes: the number a terminal gives as its kind.
constexpr int kTmux = 84, kGnuScreen = 83, kVte = 65, kMintty = 77, kXterm = 41;

const char* kindName(int kind) {
  switch (kind) {
    case kTmux:
      return "tmux";
    case kVte:
      return "a VTE terminal";
    case kMintty:
      return "mintty";
    case kXterm:
      return "xterm";
    default:
      return "";
  }
}

}  // namespace

// Replies are told apart by their opening bytes and, for those starting "ESC [ ?", by the last
// letter: u for the keyboard flags, c for the device attributes. Fields are set and not cleared,
// so one answers object should serve one round of queries.
void noteReply(TerminalAnswers& answers, std::string_view reply) {
  if (startsWith(reply, "\x1b]4;")) {
    answers.palette = true;
  } else if (startsWith(reply, "\x1bP")) {
    std::string_view body = reply.substr(2);
    // The terminator is optional here, but must go before the colour report is examined, as that
    // has to end in "m".
    if (endsWith(body, "\x1b\\")) body.remove_suffix(2);
    if (startsWith(body, ">|")) answers.version = printable(body.substr(2));
    if (reportsTheColourGiven(body)) answers.trueColourEcho = true;
  } else if (startsWith(reply, "\x1b[?") && endsWith(reply, "u")) {
    answers.kitty = true;
  } else if (startsWith(reply, "\x1b[?") && endsWith(reply, "c")) {
    answers.attributes = true;
  } else if (startsWith(reply, "\x1b[>") && endsWith(reply, "c")) {
    // atoi stops at the first byte that is no digit, so "41;0;0c" gives 41.
    answers.secondaryKind = std::atoi(std::string(reply.substr(3)).c_str());
  }
}

TerminalEnvironment currentEnvironment() {
  const char* term = std::getenv("TERM");
  const char* colorTerm = std::getenv("COLORTERM");
  // An unset variable becomes an empty string, as getenv's null must not reach std::string.
  return {term ? term : "", colorTerm ? colorTerm : ""};
}

ColourChoice chooseColours(const TerminalEnvironment& environment, const TerminalAnswers& answers) {
  // Comes before the answers, so that not even a palette reply can move this console off its own
  // palette sequence.
  if (environment.term == "linux")
    return {ColourStrategy::linuxPalette,
            "this is the Linux console (TERM is linux), whose palette is set its own way"};
  if (answers.palette) return {ColourStrategy::indexedPalette, "the terminal answered the palette query"};
  if (answers.trueColourEcho)
    return {ColourStrategy::trueColour, "the terminal reported back a 24-bit colour it was given"};
  // An empty version matches no name, as it is shorter than each of them. Case is ignored, so
  // "XTerm" counts as "xterm".
  for (std::string_view name : kTrueColourNames)
    if (startsWithNoCase(answers.version, name))
      return {ColourStrategy::trueColour,
              "the terminal names itself \"" + answers.version + "\", which shows 24-bit colour"};
  if (answers.secondaryKind == kTmux || answers.secondaryKind == kVte || answers.secondaryKind == kMintty)
    return {ColourStrategy::trueColour, std::string("the terminal's version answer names ") +
                                            kindName(answers.secondaryKind) + ", which shows 24-bit colour"};
  // GNU screen hands on the variable of the terminal it runs in, but shows no 24-bit colour.
  if ((environment.colorTerm == "truecolor" || environment.colorTerm == "24bit") &&
      answers.secondaryKind != kGnuScreen)
    return {ColourStrategy::trueColour, "COLORTERM is " + environment.colorTerm};
  // Also reached by GNU screen after the COLORTERM rule has passed it over, so it can still get
  // 256 colours.
  if (endsWith(environment.term, "-256color"))
    return {ColourStrategy::colours256, "TERM is " + environment.term};
  // The bare kind number earns less than a version text starting with xterm, which has already led
  // to 24-bit colour above.
  if (answers.secondaryKind == kXterm)
    return {ColourStrategy::colours256, "the terminal's version answer names xterm, which shows 256 colours"};
  return {ColourStrategy::colours16, "nothing shows more: not the terminal's answers, not TERM" +
                                         (environment.term.empty() ? "" : " (" + environment.term + ")") +
                                         ", not COLORTERM"};
}

std::optional<ColourStrategy> colourStepNamed(std::string_view name, bool linuxConsole) {
  if (name == "palette") return linuxConsole ? ColourStrategy::linuxPalette : ColourStrategy::indexedPalette;
  if (name == "24bit") return ColourStrategy::trueColour;
  if (name == "256") return ColourStrategy::colours256;
  if (name == "16") return ColourStrategy::colours16;
  return std::nullopt;
}

std::string describeColourStep(ColourStrategy strategy) {
  switch (strategy) {
    case ColourStrategy::indexedPalette:
      return "the live palette (OSC 4)";
    case ColourStrategy::linuxPalette:
      return "the live palette (the Linux console's own sequence)";
    case ColourStrategy::trueColour:
      return "24-bit colour";
    case ColourStrategy::colours256:
      return "256 colours";
    case ColourStrategy::colours16:
      return "the 16 ANSI colours";
  }
  // Reached only by a value outside the enumeration; the switch has no default, which lets
  // compilers warn when a new strategy lacks its words.
  return "";
}

}  // namespace kalbosh
