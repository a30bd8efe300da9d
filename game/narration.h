#pragma once
// The board in words, for the console's narrator: what a scored row shows.

#include "program/game_state.h"

namespace kalbosh {

// "Row N: L mark, L mark, L mark, L mark, L mark." with each mark as its box's colour shows it:
// right place (green), wrong place (orange) or not in word (white).
Text rowNarration(int turn, const GameState& game);

}  // namespace kalbosh
