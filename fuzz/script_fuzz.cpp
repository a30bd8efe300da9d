// Any text as a headless script. Either it is rejected as a whole, with exit status 2 and a
// message naming its first bad line, and nothing runs; or every command comes from a line of
// its own, in order, with the kind its first word names, and the script runs against the game
// (its sound and PNG files not written) until it is done, the program ends, or a bound on
// machine time is reached, so that one input stays fast.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_console.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/headless_runner.h"
#include "hosts/headless/script.h"
#include "shell/run_shell.h"
#include "tests/support/bios_key.h"

namespace {

using namespace kalbosh;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr Cycles kMachineTimeBound = 120 * kPitHz;

struct MachineTimeUp {};

// The headless host's pacing, cut off at the bound.
class BoundedHost : public Host {
 public:
  explicit BoundedHost(HeadlessHost& host) : host_(host) {}
  Cycles reached(Cycles now) override { return host_.reached(within(now)); }
  Cycles keyWanted(Cycles now) override { return host_.keyWanted(within(now)); }
  Cycles idle(Cycles now, Cycles limit) override { return host_.idle(within(now), limit); }
  TimeOfDay timeOfDay(Cycles now) override { return host_.timeOfDay(now); }

 private:
  static Cycles within(Cycles now) {
    if (now > kMachineTimeBound) throw MachineTimeUp{};
    return now;
  }
  HeadlessHost& host_;
};

// The lines as the runner reads them: split at line feeds, a last line without one counted.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Line 1.. as a script error or command numbers it.
std::string_view lineNumbered(const std::vector<std::string_view>& lines, int line) {
  return lines[static_cast<std::size_t>(line - 1)];
}

std::string_view firstWord(std::string_view line) {
  const std::size_t from = line.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  line.remove_prefix(from);
  return line.substr(0, line.find_first_of(" \t\r"));
}

std::optional<ScriptCommand::Kind> kindOfVerb(std::string_view verb) {
  using K = ScriptCommand::Kind;
  static const std::map<std::string_view, K> verbs{{"type", K::key},
                                                   {"key", K::key},
                                                   {"wait", K::wait},
                                                   {"idle", K::idle},
                                                   {"screen", K::screen},
                                                   {"attrs", K::attrs},
                                                   {"cursor", K::cursor},
                                                   {"palette", K::palette},
                                                   {"tones", K::tones},
                                                   {"sound", K::sound},
                                                   {"png", K::png},
                                                   {"clock", K::clock},
                                                   {"narration", K::narration},
                                                   {"record", K::record},
                                                   {"challenge", K::challenge},
                                                   {"share", K::share}};
  auto it = verbs.find(verb);
  if (it == verbs.end()) return std::nullopt;
  return it->second;
}

const std::filesystem::path kPictures = KALBOSH_FUZZ_PICTURE_DIR;

void checkRejected(std::string_view text, const std::vector<std::string_view>& lines,
                   const ScriptError& error) {
  check(error.line >= 1 && error.line <= static_cast<int>(lines.size()));
  check(!error.message.empty() && error.message.find('\n') == std::string::npos);
  // The first bad line: the lines before it are a good script, and the text from it on fails at once.
  const std::size_t from = static_cast<std::size_t>(lineNumbered(lines, error.line).data() - text.data());
  std::vector<ScriptCommand> commands;
  ScriptError after{};
  check(parseScript(text.substr(0, from), commands, after));
  check(!parseScript(text.substr(from), commands, after));
  check(after.line == 1 && after.message == error.message);

  std::istringstream in{std::string(text)};
  std::ostringstream out, err;
  check(runHeadlessScript(in, out, err, kPictures) == 2);
  check(out.str().empty());
  check(err.str() == "kalbosh-headless: line " + std::to_string(error.line) + ": " + error.message + "\n");
}

void checkParsed(const std::vector<ScriptCommand>& commands, const std::vector<std::string_view>& lines) {
  int previous = 0;
  for (const ScriptCommand& cmd : commands) {
    check(cmd.line > previous && cmd.line <= static_cast<int>(lines.size()));
    previous = cmd.line;
    const std::optional<ScriptCommand::Kind> kind = kindOfVerb(firstWord(lineNumbered(lines, cmd.line)));
    check(kind.has_value() && *kind == cmd.kind);
    for (const PcKey& key : cmd.keys) check(kalbosh::testing::isBiosKey(key));
    if (cmd.kind != ScriptCommand::Kind::key) check(cmd.keys.empty());
    if (cmd.kind == ScriptCommand::Kind::sound || cmd.kind == ScriptCommand::Kind::png)
      check(!cmd.file.empty());
  }
}

void run(std::vector<ScriptCommand> commands) {
  // The picture is still made and encoded, but an input names no file of ours to overwrite, and
  // keeps no record anywhere (its record is printed as none).
  for (ScriptCommand& cmd : commands) {
    if (cmd.kind == ScriptCommand::Kind::png) cmd.file = "/dev/null";
    if (cmd.kind == ScriptCommand::Kind::record) cmd.file.clear();
  }
  std::ostringstream out;
  HeadlessHost host(commands, out);
  BoundedHost bounded(host);
  TextConsole console(Ports{host, host, host, bounded, nullptr, &host.observer()},
                      programConsoleOptions(kPictures));
  host.attach(console);
  try {
    runShell(console);
    check(false);  // the program never returns but by ending
  } catch (const ProgramEnd&) {
    host.finishAfterEnd();
    check(out.str().find("ended\n") != std::string::npos);
  } catch (const ScriptDone&) {
    const std::string s = out.str();
    check(s.size() >= 8 && s.compare(s.size() - 8, 8, "running\n") == 0);
  } catch (const MachineTimeUp&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = linesOf(text);
  std::vector<ScriptCommand> commands;
  ScriptError error{};
  if (!parseScript(text, commands, error)) {
    check(commands.empty());
    checkRejected(text, lines, error);
    return 0;
  }
  checkParsed(commands, lines);
  run(std::move(commands));
  return 0;
}
