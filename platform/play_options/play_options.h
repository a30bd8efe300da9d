#pragma once
// The options of the programs a player plays in (kalbosh, kalbosh-window), one table for both:
// --pictures, the comfort options, the record's, --help and --version, with each program's own
// (its sound outputs, the terminal's colour step, the window's shape) after --pictures.

#include <filesystem>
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

}  // namespace kalbosh
