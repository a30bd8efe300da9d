#pragma once
// The record file of the terminal and window programs. Each change is a read, a count and a
// write under a lock on FILE.lock beside it, so that two games played at once both count; the
// record is written whole beside the file, synced and renamed over it, so that a crash or a kill
// leaves the old record or the new one, never a mix (a temporary that a killed writer left is
// removed by the next). A file that is no record (damaged), or one of a later version, is set
// aside as FILE.damaged-YYYYMMDD-HHMMSS or FILE.newer-YYYYMMDD-HHMMSS (another -N after it
// where that name is taken), a notice says so, and a new record starts: it is never lost.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/record/player_record.h"

namespace kalbosh {

// $XDG_STATE_HOME/kalbosh/record, or $HOME/.local/state/kalbosh/record where XDG_STATE_HOME is
// unset, empty or not an absolute path; nothing without either.
std::optional<std::filesystem::path> recordFilePath(const char* stateHome, const char* home);
// The same from the environment.
std::optional<std::filesystem::path> recordFilePath();

struct RecordFileResult {
  PlayerRecord record;               // as read, or as written
  bool found = false;                // a record was there to read
  std::vector<std::string> notices;  // one line each, without the program's name: a file set aside
};

// Reads the record at `path`, a new one when there is none (then nothing is made). False, with
// "FILE: reason" in `error`, when it cannot be read or locked.
bool readRecordFile(const std::filesystem::path& path, RecordFileResult& result, std::string& error);

// Counts `game` into the record at `path` (making it, and its folders, when missing) and puts
// the record written in `result`. False, with "FILE: reason" in `error`, when it cannot be
// written; the file then holds the record as it was. `beforeRename` runs when the new record is
// written and synced, just before it takes the old one's place: for a test that kills the writer
// there.
bool countIntoRecordFile(const std::filesystem::path& path, const PlayedGame& game, RecordFileResult& result,
                         std::string& error, const std::function<void()>& beforeRename = {});

}  // namespace kalbosh
