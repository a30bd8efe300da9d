/*
 * Turns the record's command line options into choices, and the choices into what a program starts
 * with. The handlers in the option table write into the caller's RecordChoices, and the other
 * functions read it afterwards. Trouble is reported on standard error, which leaves standard
 * output to the report.
 */
#include "platform/record/record_options.h"

#include <cstdio>

#include "platform/record/kept_record.h"
#include "platform/record/record_file.h"

namespace kalbosh {

namespace {

void say(std::string_view program, const std::string& line) {
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), line.c_str());
}

constexpr const char* kNoPlace = "neither XDG_STATE_HOME nor HOME names a folder";

}  // namespace

// The handlers hold a reference to `choices`, so it must outlive the table returned here.
std::vector<CommandLineOption> recordOptions(RecordChoices& choices) {
  return {
      {"--no-record", "", "keep no record of the games and write nothing, as the PC did",
       [&choices](const std::string&, std::string&) {
         choices.keep = false;
         return true;
       }},
      switchOption("--record",
                   "print the record (games, streaks, the wins by guess, the last game to share) and exit; "
                   "it is kept in $XDG_STATE_HOME/kalbosh/record, or ~/.local/state/kalbosh/record",
                   choices.print),
      {"--challenge", "CODE",
       "the first game has the secret word of the game whose challenge code (from a friend's "
       "record) this is; later games go on as usual",
       [&choices](const std::string& code, std::string&) {
         choices.challenge = code;
         return true;
       }},
  };
}

bool recordChoicesAgree(const RecordChoices& choices, std::string& error) {
  // `error` is written only when the two options clash, so a caller's text survives agreement.
  if (!choices.print || choices.keep) return true;
  error = "--record and --no-record do not go together";
  return false;
}

int printRecord(std::string_view program, SummaryStyle style) {
  const auto path = recordFilePath();
  if (!path) {
    say(program, std::string("there is no record: ") + kNoPlace);
    return 1;
  }
  style.program = program;
  std::vector<std::string> messages;
  const std::string report = recordReport(*path, style, messages);
  for (const std::string& m : messages) say(program, m);
  std::fputs(report.c_str(), stdout);
  // An empty report is taken as failure; the messages printed above it are then the explanation.
  return report.empty() ? 1 : 0;
}

std::optional<std::filesystem::path> keptRecordPath(const RecordChoices& choices, std::string_view program) {
  if (!choices.keep) return std::nullopt;
  auto path = recordFilePath();
  if (!path) say(program, std::string("the record is not kept: ") + kNoPlace);
  return path;
}

std::optional<std::uint32_t> challengeOf(const RecordChoices& choices, std::string_view program) {
  if (!choices.challenge) return std::nullopt;
  std::string message;
  const auto state = challengeFromOption(*choices.challenge, message);
  // A refused code gives the same empty result as no code at all, so the message is what tells the
  // two apart.
  if (!state) say(program, message);
  return state;
}

}  // namespace kalbosh
