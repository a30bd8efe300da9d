#pragma once
// The record's options of the programs that keep it in the record file (kalbosh,
// kalbosh-window), one table for both: --no-record, --record and --challenge CODE, and what they
// start with. What goes wrong is said on standard error as "PROGRAM: ...".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/record/record_summary.h"

namespace kalbosh {

struct RecordChoices {
  bool keep = true;                      // --no-record: false
  bool print = false;                    // --record
  std::optional<std::string> challenge;  // --challenge CODE
};

// The three options, for the program's table (and so for its --help).
std::vector<CommandLineOption> recordOptions(RecordChoices& choices);

// Whether the choices go together; false, with what is wrong in `error` (for the program's usage
// line), when they do not.
bool recordChoicesAgree(const RecordChoices& choices, std::string& error);

// --record: prints the summary of the record file on standard output; 0, or 1 when it cannot be read.
int printRecord(std::string_view program, SummaryStyle style);

// The record file the sitting keeps, unless --no-record; one line when there is none to be had.
std::optional<std::filesystem::path> keptRecordPath(const RecordChoices& choices, std::string_view program);

// The state the first game's reseed takes; one line for a code that is not one of ours.
std::optional<std::uint32_t> challengeOf(const RecordChoices& choices, std::string_view program);

}  // namespace kalbosh
