#pragma once
// The record as text: the record file's contents, and the site's one stored entry. Lines of a
// name and its values, separated by one space, each ending in a line feed; the first names the
// format's version, the rest come in any order, each once (a last-row once per row):
//
//   kalbosh-record 1
//   played 12
//   won 9
//   current-streak 3
//   best-streak 5
//   wins-by-guess 0 1 3 3 2 0          the games won on guess 1, 2, ... 6
//   challenges 1                       of the games played, those from a challenge code
//   last-game won ordinary CWH1W0R     the last game won or lost: won|lost, ordinary|challenge,
//   last-row WOWWW                     its challenge code; then its rows, G right place,
//   last-row GWOWW                     O wrong place, W not in word
//
// The last game's lines are absent until a game has been won or lost. Numbers are whole, from 0
// to 999999999, and the figures must hang together (player_record.h: consistent).

#include <string>
#include <string_view>

#include "platform/record/player_record.h"

namespace kalbosh {

inline constexpr int kRecordTextVersion = 1;
// No record text is longer, however many games: a file longer than this is not one.
inline constexpr std::size_t kRecordTextLimit = 1024;

std::string recordText(const PlayerRecord& record);

// A row's marks as the record text writes them, and as the site is told of a scored row:
// "GWOWW", G right place, O wrong place, W not in word.
std::string rowLetters(const RowMarks& row);

struct RecordTextReading {
  enum class Verdict { ok, damaged, later };
  Verdict verdict = Verdict::damaged;
  PlayerRecord record;  // when ok
  std::string problem;  // when not ok: what is wrong, for a message ("line 3: ...")
};

// Reads a record text. `later` for one of a later version than this program writes (whose
// figures it cannot know), `damaged` for anything else that is not a record text.
RecordTextReading readRecordText(std::string_view text);

}  // namespace kalbosh
