/*
 * Turns script text into a list of commands, one per line, without running anything. parseScript()
 * cuts each line into a verb and its rest, then checks the arguments by verb: key names go through
 * keyFromName() and its table, times through parseClock(), plain numbers through number(). Each
 * command keeps its line number. The first bad line discards everything gathered, so the caller
 * gets either the whole script or an empty list with an error.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

namespace kalbosh {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must be a decimal int: "12ms", "+5", an empty string and a value too large for
// int all give nothing. A minus sign is accepted, so callers check the range.
std::optional<int> number(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Keys with a fixed name, lower-cased.
const std::map<std::string, PcKey>& namedKeys() {
  // Built on the first call and shared afterwards. Lookups lower-case the name first, so every key
  // added here must be lower case.
  static const std::map<std::string, PcKey> table = [] {
    std::map<std::string, PcKey> t{
        {"enter", PcKey::character(13)},
        {"esc", PcKey::character(27)},
        {"backspace", PcKey::character(8)},
        {"tab", PcKey::character(9)},
        {"space", PcKey::character(32)},
        {"up", PcKey::extended(scan::up)},
        {"down", PcKey::extended(scan::down)},
        {"left", PcKey::extended(scan::left)},
        {"right", PcKey::extended(scan::right)},
        {"home", PcKey::extended(scan::home)},
        {"end", PcKey::extended(scan::end)},
        {"pgup", PcKey::extended(scan::pageUp)},
        {"pgdn", PcKey::extended(scan::pageDown)},
        {"ins", PcKey::extended(scan::insert)},
        {"del", PcKey::extended(scan::del)},
        {"shift+tab", PcKey::extended(scan::shiftTab)},
        {"ctrl+left", PcKey::extended(scan::ctrlLeft)},
        {"ctrl+right", PcKey::extended(scan::ctrlRight)},
        {"ctrl+home", PcKey::extended(scan::ctrlHome)},
        {"ctrl+end", PcKey::extended(scan::ctrlEnd)},
        {"ctrl+pgup", PcKey::extended(scan::ctrlPageUp)},
        {"ctrl+pgdn", PcKey::extended(scan::ctrlPageDown)},
        {"ctrlbreak", PcKey::ctrlBreak()},
    };
    // These stand in the table so that a script naming them parses instead of failing with an
    // unknown key name.
    for (const char* none :
         {"ctrl+up", "ctrl+down", "alt+up", "alt+down", "alt+left", "alt+right", "alt+esc", "alt+backspace"})
      t[none] = PcKey::noCode();
    for (int n = 1; n <= 12; ++n) {
      const std::string f = "f" + std::to_string(n);
      // F1 to F10 have consecutive codes, so shift+F3 is shiftF1 + 2; F11 and F12 lie outside that
      // run and need their own constants.
      const bool low = n <= 10;
      t[f] = PcKey::extended(scan::functionKey(n));
      t["shift+" + f] =
          PcKey::extended(low ? scan::shiftF1 + n - 1 : (n == 11 ? scan::shiftF11 : scan::shiftF12));
      t["ctrl+" + f] =
          PcKey::extended(low ? scan::ctrlF1 + n - 1 : (n == 11 ? scan::ctrlF11 : scan::ctrlF12));
      t["alt+" + f] = PcKey::extended(low ? scan::altF1 + n - 1 : (n == 11 ? scan::altF11 : scan::altF12));
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
      const std::string l(1, static_cast<char>(std::tolower(c)));
      // Ctrl with a letter gives its place in the alphabet: ctrl+c is 3, and ctrl+m is 13, the
      // same key as enter.
      t["ctrl+" + l] = PcKey::character(static_cast<std::uint8_t>(c - 'A' + 1));
      t["alt+" + l] = PcKey::extended(scan::altLetter(c));
    }
    // Alt+1 to alt+9 count up from alt1, so alt+9 is alt1 + 8, while 0 has a constant of its own.
    for (int d = 0; d <= 9; ++d)
      t["alt+" + std::to_string(d)] = PcKey::extended(d == 0 ? scan::alt0 : scan::alt1 + d - 1);
    return t;
  }();
  return table;
}

std::optional<TimeOfDay> parseClock(std::string_view s) {
  // HH:MM:SS.hh
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  // The length check leaves two characters a field, so "09:05:30.25" gives 9, 5, 30 and 25, and
  // the hundredths need no upper limit because two digits end at 99.
  auto h = number(s.substr(0, 2)), m = number(s.substr(3, 2)), sec = number(s.substr(6, 2)),
       hh = number(s.substr(9, 2));
  if (!h || !m || !sec || !hh || *h > 23 || *m > 59 || *sec > 59) return std::nullopt;
  return TimeOfDay{*h, *m, *sec, *hh};
}

// The results are views into `s` and last only as long as its characters do.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

// A single character stands for itself with its case kept, so "a" and "A" are different keys,
// while longer names ignore case. The "Code:" prefix is the exception and must be spelled exactly
// so; "Code:65" is the same key as "A".
std::optional<PcKey> keyFromName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c > 32 && c < 127) return PcKey::character(c);
    return std::nullopt;
  }
  if (name.substr(0, 5) == "Code:") {
    auto n = number(name.substr(5));
    if (!n || *n < 1 || *n > 255) return std::nullopt;
    return PcKey::character(static_cast<std::uint8_t>(*n));
  }
  const auto& table = namedKeys();
  auto it = table.find(lower(name));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// `error` is written only on failure and not cleared on success, so it should be empty on entry.
std::vector<ScriptCommand> parseScript(std::string_view text, std::optional<ScriptError>& error) {
  std::vector<ScriptCommand> commands;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNumber = 0;
  // Captures lineNumber by reference and so reports the line being read at the time of the call.
  auto fail = [&](std::string message) {
    error = ScriptError{lineNumber, std::move(message)};
    return std::vector<ScriptCommand>{};
  };
  while (std::getline(in, raw)) {
    ++lineNumber;
    // getline leaves the carriage return of a CRLF line, which `type` would reject as unprintable.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string_view line = raw;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    const auto space = line.find_first_of(" \t");
    const std::string_view verb = line.substr(0, space);
    // Exactly one separator is dropped, because `type` takes the rest literally: two spaces before
    // the text type one space first, and trailing spaces are typed too.
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);

    // The kind given here is provisional; each branch below sets its own before the command is
    // stored.
    ScriptCommand cmd{ScriptCommand::Kind::screen, lineNumber, {}, 0, {}, {}};
    if (verb == "type") {
      cmd.kind = ScriptCommand::Kind::key;
      for (char c : rest) {
        const auto u = static_cast<unsigned char>(c);
        // A tab fails here as well; it has to be sent with `key tab`.
        if (u < 32 || u > 126) return fail("type takes printable ASCII only");
        cmd.keys.push_back(PcKey::character(u));
      }
      commands.push_back(std::move(cmd));
      continue;
    }
    // Elsewhere a word that is a lone # starts a comment.
    std::vector<std::string_view> args = words(rest);
    // "key a # b" sends only a, while "a#b.png" stays one file name. For the same reason "key #"
    // ends up with no key name; "type #" or "key Code:35" sends that character.
    if (auto hash = std::find(args.begin(), args.end(), "#"); hash != args.end())
      args.erase(hash, args.end());

    if (verb == "key") {
      cmd.kind = ScriptCommand::Kind::key;
      if (args.empty()) return fail("key needs at least one key name");
      for (auto name : args) {
        auto key = keyFromName(name);
        if (!key) return fail("unknown key name '" + std::string(name) + "'");
        cmd.keys.push_back(*key);
      }
    } else if (verb == "wait") {
      cmd.kind = ScriptCommand::Kind::wait;
      // A missing or an extra argument gives the same error as a bad number; 0 is accepted.
      std::optional<int> ms = args.size() == 1 ? number(args[0]) : std::nullopt;
      if (!ms || *ms < 0) return fail("wait takes a whole number of milliseconds");
      cmd.cycles = cyclesFromMilliseconds(static_cast<std::uint64_t>(*ms));
    } else if (verb == "sound") {
      cmd.kind = ScriptCommand::Kind::sound;
      if (args.size() != 1) return fail("sound takes the name of a WAV file");
      // Copied into the command, since the views point into `raw`, which the next line overwrites.
      // Arguments are split at white space, so a name cannot contain any.
      cmd.file = std::string(args[0]);
    } else if (verb == "png") {
      cmd.kind = ScriptCommand::Kind::png;
      if (args.size() != 1) return fail("png takes the name of a PNG file");
      cmd.file = std::string(args[0]);
    } else if (verb == "clock") {
      cmd.kind = ScriptCommand::Kind::clock;
      std::optional<TimeOfDay> t = args.size() == 1 ? parseClock(args[0]) : std::nullopt;
      if (!t) return fail("clock takes a time of day as HH:MM:SS.hh");
      cmd.time = *t;
    } else {
      static const std::map<std::string_view, ScriptCommand::Kind> bare{
          {"idle", ScriptCommand::Kind::idle},       {"screen", ScriptCommand::Kind::screen},
          {"attrs", ScriptCommand::Kind::attrs},     {"cursor", ScriptCommand::Kind::cursor},
          {"palette", ScriptCommand::Kind::palette}, {"tones", ScriptCommand::Kind::tones}};
      // Verbs are matched as written, so "Screen" is unknown although key names may be in either
      // case.
      auto it = bare.find(verb);
      if (it == bare.end()) return fail("unknown command '" + std::string(verb) + "'");
      if (!args.empty()) return fail(std::string(verb) + " takes no arguments");
      cmd.kind = it->second;
    }
    commands.push_back(std::move(cmd));
  }
  return commands;
}

}  // namespace kalbosh
