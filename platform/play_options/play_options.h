#pragma once
// The options of the programs a player plays in (kalbosh, kalbosh-window), one table for both:
// --pictures, the comfort options, the record's, --help and --version, with each program's own
// (its sound outputs, the terminal's colour step, the window's shape) after --pictures.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comfort/comfort_view.h"
#include "platform/command_line/command_line.h"
#include "platform/record/record_options.h"

namespace kalbosh {

struct PlayChoices {
  std::filesystem::path pictures;  // --pictures DIR; empty: looked up
  ComfortOptions comfort;
  RecordChoices record;
  bool help = false;
  bool version = false;
};

// The table in the order --help lists it: --pictures, `own`, --reduced-flashing,
// --contrast-colours, --no-record, --record, --challenge, --help and --version.
std::vector<CommandLineOption> playOptions(PlayChoices& choices, const std::vector<CommandLineOption>& own);

// The usage line after what was wrong, on standard error ("kalbosh: ...", then how to ask for
// the options): the status 2, to end with.
int playUsage(std::string_view program, const std::string& problem);

// The command line read into the choices through `options` (playOptions): the status to end with
// at once when it is wrong (playUsage: an option refused, an argument that is no option) or asks
// for the version (printed); nothing when the program goes on.
std::optional<int> readPlayCommandLine(std::string_view program, const PlayChoices& choices,
                                       const std::vector<CommandLineOption>& options,
                                       const std::vector<std::string>& arguments);

// How the record's summary shows the share's squares (the contrast colours when chosen), and the
// program its challenge line names.
SummaryStyle playSummaryStyle(const PlayChoices& choices, std::string_view program);

// What the --help of both says alike. The keys of the title, of a game and of the winner's prompt:
inline constexpr const char* kPlayKeysHelp =
    "Keys: on the title, F1 shows the questions and answers, Esc ends the program and any other\n"
    "key starts a game. In a game, type five letters A to Z, Backspace takes one back, Enter makes\n"
    "the guess, Esc ends the program. At the winner's prompt any key starts a new game.\n";
// Where the pictures are read from (`folder`, or the copies built in when there is none), and the
// sound output (its description) with what chose it; what comes from outside with its control
// bytes escaped.
std::string picturesAndSoundHelp(const std::optional<std::filesystem::path>& folder, std::string_view sound,
                                 std::string_view why);

}  // namespace kalbosh
