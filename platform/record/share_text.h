#pragma once
// A finished game as a result to share: the name, the guesses out of six (X for a lost game) and
// the rows as coloured squares, with no letters, so that it gives nothing of the word away.
//
//   Kalbosh 4/6
//
//   ⬜🟧⬜⬜⬜
//   🟩⬜🟧⬜⬜
//   🟩🟩⬜🟩⬜
//   🟩🟩🟩🟩🟩
//
// Right place is a green square, wrong place an orange one, not in word a white one; with the
// contrast colours (which show right place as a dark teal and wrong place as a deep orange) right
// place is a blue square.

#include <string>

#include "platform/record/player_record.h"

namespace kalbosh {

// The squares of the marks (UTF-8).
enum class ShareColours { pc, contrast };

// The text, lines ending in a line feed.
std::string shareText(const PlayedGame& game, ShareColours colours = ShareColours::pc);

// "4/6", or "X/6" for a game not won.
std::string shareScore(const PlayedGame& game);

}  // namespace kalbosh
