/*
 * Turns the lines of a script into commands ready to run. A line is stripped, split into its verb
 * and the rest, and handed to the routine that a table gives for the verb, which checks the
 * arguments and fills in the command. A fault anywhere is thrown as a ScriptError with the line's
 * number; parseScript() turns that into a plain result for callers that hold the whole text. Key
 * names and verbs sit in tables built at first use and not changed afterwards, so lines can be
 * parsed one by one in any order.
 */
#include "hosts/headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "hosts/headless/script_reader.h"
#include "platform/files/shown_name.h"
#include "platform/keys/pc_key_map.h"
#include "platform/record/challenge_code.h"

namespace kalbosh {

namespace {

// How much of a word of the script a message shows.
constexpr std::size_t kShownWordBytes = 40;

// tolower is undefined for negative values, which a plain char above 127 may have, hence the cast
// to unsigned char first.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Digits alone, after a minus or not: a whole number, though perhaps too large for an int.
bool isWhole(std::string_view s) {
  // A minus with nothing after it is no number: what remains is empty and fails the next test.
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole of `s` must be used up: "12x" stops at the x and gives nothing, as do an empty text, a
// leading plus and a value too large for int. A minus is accepted, so callers that want no
// negative number must check for it.
std::optional<int> number(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Keys with a fixed name, lower-cased, as the PC key map gives them.
const std::map<std::string, PcKey>& namedKeys() {
  // Filled by the lambda on the first call only; later calls get the same table.
  static const std::map<std::string, PcKey> table = [] {
    const std::map<std::string, KeyName> named{
        {"enter", KeyName::enter}, {"esc", KeyName::esc},     {"backspace", KeyName::backspace},
        {"tab", KeyName::tab},     {"up", KeyName::up},       {"down", KeyName::down},
        {"left", KeyName::left},   {"right", KeyName::right}, {"home", KeyName::home},
        {"end", KeyName::end},     {"pgup", KeyName::pageUp}, {"pgdn", KeyName::pageDown},
        {"ins", KeyName::insert},  {"del", KeyName::del},
    };
    // The empty prefix is there for the plain function keys. It cannot match in the loop over
    // modified names, since each of those has a plus.
    const std::pair<const char*, unsigned> modifiers[] = {
        {"", 0}, {"shift+", modifier::shift}, {"ctrl+", modifier::ctrl}, {"alt+", modifier::alt}};
    std::map<std::string, PcKey> t;
    // value() throws if the key map has no key for the stroke, so a name may be added only for a
    // stroke that pcKeyFor() knows.
    auto add = [&t](const std::string& name, KeyStroke stroke) { t[name] = pcKeyFor(stroke).value(); };
    for (const auto& [name, key] : named) add(name, {key});
    add("space", {KeyName::character, U' '});
    add("ctrlbreak", {KeyName::pause, 0, 0, modifier::ctrl});
    // The modified named keys the runner knows, those without a code among them.
    for (const char* name : {"shift+tab", "ctrl+left", "ctrl+right", "ctrl+home", "ctrl+end", "ctrl+pgup",
                             "ctrl+pgdn", "ctrl+up", "ctrl+down", "alt+up", "alt+down", "alt+left",
                             "alt+right", "alt+esc", "alt+backspace"}) {
      const std::string_view n = name;
      // For "ctrl+left" the plus is at 4: the first five characters pick the ctrl prefix and its
      // bits, and "left" is looked up among the named keys. at() throws for a name that is not
      // among them.
      const std::size_t plus = n.find('+');
      for (const auto& [prefix, bits] : modifiers)
        if (n.substr(0, plus + 1) == prefix)
          add(name, {named.at(std::string(n.substr(plus + 1))), 0, 0, bits});
    }
    // Twelve keys with four prefixes make 48 names, from "f1" and "shift+f1" to "alt+f12".
    for (int n = 1; n <= 12; ++n)
      for (const auto& [prefix, bits] : modifiers)
        add(prefix + ("f" + std::to_string(n)), {KeyName::function, 0, n, bits});
    for (char32_t c = U'a'; c <= U'z'; ++c) {
      const std::string letter(1, static_cast<char>(c));
      // There is no "shift+a": a capital is written as the single character A, which keyFromName()
      // takes before it looks here.
      add("ctrl+" + letter, {KeyName::character, c, 0, modifier::ctrl});
      add("alt+" + letter, {KeyName::character, c, 0, modifier::alt});
    }
    for (char32_t d = U'0'; d <= U'9'; ++d)
      add("alt+" + std::string(1, static_cast<char>(d)), {KeyName::character, d, 0, modifier::alt});
    return t;
  }();
  return table;
}

std::optional<TimeOfDay> parseClock(std::string_view s) {
  // HH:MM:SS.hh
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  // The length test has fixed the places of the fields, so 7:05:00.00 is refused for want of a
  // leading zero. Two characters cannot exceed 99, so the hundredths need no upper limit.
  auto h = number(s.substr(0, 2)), m = number(s.substr(3, 2)), sec = number(s.substr(6, 2)),
       hh = number(s.substr(9, 2));
  if (!h || !m || !sec || !hh || *h > 23 || *m > 59 || *sec > 59) return std::nullopt;
  return TimeOfDay{*h, *m, *sec, *hh};
}

// The words are views into `s`, not copies, so the text of the line must outlive them. Blanks at
// the end leave `start` equal to `i`, and no empty word is added.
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

std::optional<PcKey> keyFromName(std::string_view name) {
  // A single character is taken as it stands, so a and A are different keys. A blank is not
  // accepted here and goes by the name "space".
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c > 32 && c < 127) return PcKey::character(c);
    return std::nullopt;
  }
  // Tested before the name is lower-cased, so the prefix must be written exactly so. Code:65 gives
  // the character with code 65; 0 and anything above 255 are refused.
  if (name.substr(0, 5) == "Code:") {
    auto n = number(name.substr(5));
    if (!n || *n < 1 || *n > 255) return std::nullopt;
    return PcKey::character(static_cast<std::uint8_t>(*n));
  }
  const auto& table = namedKeys();
  // Longer names match in either case: Enter, ENTER and enter are one key.
  auto it = table.find(lower(name));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

namespace {

// A line split into its verb and what follows it, with its number for the errors.
struct VerbLine {
  // Both views point into the line being parsed and are good only until the source moves on. What
  // a command must keep is copied out of them.
  std::string_view verb;
  std::string_view rest;
  int number;
};

// Never returns, so the parsers can use an optional's value right after the check that calls this.
[[noreturn]] void fail(const VerbLine& line, std::string message) {
  throw ScriptError{line.number, std::move(message)};
}

// Gives the verb's routine a command with only kind and line set. The values go by position, so a
// change in the order of ScriptCommand's fields must be followed here.
ScriptCommand commandOf(const VerbLine& line, ScriptCommand::Kind kind) {
  return ScriptCommand{kind, line.number, {}, 0, {}, {}, 0};
}

// The words after the verb, up to a word that is a lone #, which starts a comment.
std::vector<std::string_view> arguments(const VerbLine& line) {
  std::vector<std::string_view> args = words(line.rest);
  // Only a word that is exactly # counts: in `png a#1.png # title` the file name stays whole and
  // the last two words go. Without such a word find() gives the end and nothing is erased. So `key
  // #` has no key left; Code:35 names that character.
  args.erase(std::find(args.begin(), args.end(), "#"), args.end());
  return args;
}

// type TEXT: the rest of the line as it stands, # and spaces among it.
ScriptCommand parseType(const VerbLine& line) {
  // Gives the same kind as `key`, so the host sees only a list of keys. Nothing after the verb
  // makes an empty list, not an error.
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::key);
  for (char c : line.rest) {
    const auto u = static_cast<unsigned char>(c);
    // A tab (9) or a byte above 126 stops the script here; such keys are for `key` to name.
    if (u < 32 || u > 126) fail(line, "type takes printable ASCII only");
    cmd.keys.push_back(PcKey::character(u));
  }
  return cmd;
}

ScriptCommand parseKey(const VerbLine& line) {
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::key);
  const std::vector<std::string_view> args = arguments(line);
  if (args.empty()) fail(line, "key needs at least one key name");
  for (auto name : args) {
    auto key = keyFromName(name);
    if (!key) fail(line, "unknown key name " + quotedText(name, kShownWordBytes));
    cmd.keys.push_back(*key);
  }
  return cmd;
}

ScriptCommand parseWait(const VerbLine& line) {
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::wait);
  const std::vector<std::string_view> args = arguments(line);
  // Tells a number that is too large from a word that is no number. 3000000000 is all digits but
  // does not fit an int, so it gets the message with the limit, while "soon" falls through to the
  // general one.
  if (args.size() == 1 && isWhole(args[0]) && !number(args[0]))
    fail(line, "wait " + shownName(args[0]) + ": the number is out of range (at most " +
                   std::to_string(std::numeric_limits<int>::max()) + " milliseconds)");
  std::optional<int> ms = args.size() == 1 ? number(args[0]) : std::nullopt;
  if (!ms || *ms < 0) fail(line, "wait takes a whole number of milliseconds");
  // The negative values are gone by now, so the cast to unsigned cannot wrap.
  cmd.cycles = cyclesFromMilliseconds(static_cast<std::uint64_t>(*ms));
  return cmd;
}

ScriptCommand parseClockVerb(const VerbLine& line) {
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::clock);
  const std::vector<std::string_view> args = arguments(line);
  std::optional<TimeOfDay> t = args.size() == 1 ? parseClock(args[0]) : std::nullopt;
  if (!t) fail(line, "clock takes a time of day as HH:MM:SS.hh");
  cmd.time = *t;
  return cmd;
}

// A verb that names one file to write.
template <ScriptCommand::Kind kind>
ScriptCommand parseFileVerb(const VerbLine& line) {
  // Only the name is checked here; the file is not touched until the command is carried out. A
  // name with a blank in it makes two words and is refused.
  ScriptCommand cmd = commandOf(line, kind);
  const std::vector<std::string_view> args = arguments(line);
  if (args.size() != 1)
    fail(line, std::string(line.verb) + " takes the name of a " +
                   (kind == ScriptCommand::Kind::sound ? "WAV" : "PNG") + " file");
  cmd.file = std::string(args[0]);
  return cmd;
}

// record FILE keeps the record in FILE; record alone prints it.
ScriptCommand parseRecord(const VerbLine& line) {
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::record);
  const std::vector<std::string_view> args = arguments(line);
  if (args.size() > 1) fail(line, "record takes the name of a record file, or nothing to print the record");
  // An empty `file` is what tells the printing form from the one that names a file.
  if (!args.empty()) cmd.file = std::string(args[0]);
  return cmd;
}

// challenge CODE: the next new game has the secret word of the game whose code it is.
ScriptCommand parseChallenge(const VerbLine& line) {
  ScriptCommand cmd = commandOf(line, ScriptCommand::Kind::challenge);
  const std::vector<std::string_view> args = arguments(line);
  if (args.size() != 1) fail(line, "challenge takes a challenge code");
  // The code is decoded while parsing, so a bad one is reported with its line and the command
  // carries only the state.
  const std::optional<std::uint32_t> state = challengeState(args[0]);
  if (!state)
    fail(line, "the challenge code " + quotedText(args[0], kShownWordBytes) + " is not one of ours");
  cmd.state = *state;
  return cmd;
}

// A verb that stands alone.
template <ScriptCommand::Kind kind>
ScriptCommand parseBareVerb(const VerbLine& line) {
  // A comment after the verb is no argument: arguments() has dropped it, so `screen # title`
  // passes.
  if (!arguments(line).empty()) fail(line, std::string(line.verb) + " takes no arguments");
  return commandOf(line, kind);
}

using VerbParser = ScriptCommand (*)(const VerbLine&);

// Every verb a script knows, with the routine that reads its line.
const std::map<std::string_view, VerbParser>& verbParsers() {
  using K = ScriptCommand::Kind;
  // The keys are views of string literals, which last as long as the program. Verbs are compared
  // as written, so `Key` is unknown though `key Enter` is fine.
  static const std::map<std::string_view, VerbParser> table{
      {"type", parseType},
      {"key", parseKey},
      {"wait", parseWait},
      {"clock", parseClockVerb},
      {"sound", parseFileVerb<K::sound>},
      {"png", parseFileVerb<K::png>},
      {"idle", parseBareVerb<K::idle>},
      {"screen", parseBareVerb<K::screen>},
      {"attrs", parseBareVerb<K::attrs>},
      {"cursor", parseBareVerb<K::cursor>},
      {"palette", parseBareVerb<K::palette>},
      {"tones", parseBareVerb<K::tones>},
      {"narration", parseBareVerb<K::narration>},
      {"record", parseRecord},
      {"challenge", parseChallenge},
      {"share", parseBareVerb<K::share>},
  };
  return table;
}

// The line without its carriage return and leading blanks, or nothing for a blank or comment line.
std::optional<std::string_view> commandText(std::string_view line) {
  // Lines ended by CR LF still carry the CR. Left in place it would make `type` fail, since 13 is
  // below 32, and an empty line would look like a command.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  // Trailing blanks stay, because `type` types them.
  return line.substr(first);
}

VerbLine splitVerb(std::string_view text, int number) {
  const auto space = text.find_first_of(" \t");
  // Only one blank is dropped after the verb: `type  hi` with two blanks types a blank, then hi.
  // With no blank at all `rest` is empty and the verb is the whole text.
  const std::string_view rest = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
  return VerbLine{text.substr(0, space), rest, number};
}

}  // namespace

std::optional<ScriptCommand> parseScriptLine(std::string_view line, int lineNumber) {
  const std::optional<std::string_view> text = commandText(line);
  // Nothing to do is not an error: the caller goes on to the next line.
  if (!text) return std::nullopt;
  const VerbLine verbLine = splitVerb(*text, lineNumber);
  const auto& parsers = verbParsers();
  const auto parser = parsers.find(verbLine.verb);
  if (parser == parsers.end())
    fail(verbLine, "unknown command " + quotedText(verbLine.verb, kShownWordBytes));
  return parser->second(verbLine);
}

// All or nothing: `commands` is emptied at the start and again on an error, so a false result
// leaves no half script behind. `error` is written only then.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error) {
  TextScriptSource source(text);
  ScriptLines lines(source);
  commands.clear();
  try {
    // The line number is asked for after next(), so that it belongs to the line just read.
    while (const auto line = lines.next())
      if (auto cmd = parseScriptLine(*line, lines.lineNumber())) commands.push_back(std::move(*cmd));
  } catch (ScriptError& e) {
    error = std::move(e);
    commands.clear();
    return false;
  }
  return true;
}

}  // namespace kalbosh
