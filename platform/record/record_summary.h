#pragma once
// The record as a few lines for a player to read below the page or on standard output: the
// figures, the wins by guess as bars, and the last game's result to share with the command that
// plays its word.
//
//   Your record: 12 games played, 75% won, current streak 3, best streak 5
//   Wins by guess:
//     1  0
//     2  ████ 1
//     3  ████████████████████ 5
//     ...
//   The last game (won on guess 4), to share:
//
//   Kalbosh 4/6
//   ...
//
//   The same word for a friend: kalbosh --challenge CWH1W0R

#include <string>
#include <string_view>

#include "platform/record/player_record.h"
#include "platform/record/share_text.h"

namespace kalbosh {

struct SummaryStyle {
  bool utf8 = true;                         // bars of blocks, else of #
  ShareColours colours = ShareColours::pc;  // the squares of the share
  std::string_view program = "kalbosh";     // the program the challenge line names
};

// The lines, each ending in a line feed; for a record of no games, one line that says so.
std::string recordSummary(const PlayerRecord& record, const SummaryStyle& style = {});

// The line that says there is no record yet.
std::string noRecordLine();

// The figures in one short line, for a window's title: "12 played, 75% won, streak 3 (best 5)";
// empty for a record of no games.
std::string recordFiguresLine(const PlayerRecord& record);

}  // namespace kalbosh
