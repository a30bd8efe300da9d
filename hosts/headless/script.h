#pragma once
// The headless runner's scripts: one command a line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/machine_time.h"
#include "console/pc_key.h"
#include "console/ports.h"

namespace kalbosh {

struct ScriptCommand {
  enum class Kind {
    clock,
    key,
    wait,
    idle,
    screen,
    attrs,
    cursor,
    palette,
    tones,
    sound,
    png,
    narration,
    record,
    challenge,
    share
  };
  Kind kind;
  int line = 0;             // in the script, from 1
  std::vector<PcKey> keys;  // key, type
  Cycles cycles = 0;        // wait
  TimeOfDay time{};         // clock
  std::string file;         // sound, png, record (none: print the record)
  std::uint32_t state = 0;  // challenge: the generator's state its code carries
};

struct ScriptError {
  int line;
  std::string message;
};

// The key a name stands for: "a", "Enter", "Shift+F3", "Code:130", ...
std::optional<PcKey> keyFromName(std::string_view name);

// Parses line `number` of a script (without its line feed): its command, or nothing for a blank
// or comment line. Throws ScriptError for a line that is no command.
std::optional<ScriptCommand> parseScriptLine(std::string_view line, int number);

// Parses a whole script, read as the runner reads one, into `commands`. False, with the first bad
// line's error in `error` and no commands, when a line is no command.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error);

}  // namespace kalbosh
