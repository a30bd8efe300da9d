#pragma once
// The turn loop: guesses, their scoring, the boxes with their tones, the letter panel.

#include "program/program.h"

namespace kalbosh {

ShellState runTurns(Program& program);
void computeRepeatFlags(GameState& game);
void scoreGuess(GameState& game);
void updateLetterPanel(TextConsole& console, const GameState& game);
void showMarks(TextConsole& console, const GameState& game);

}  // namespace kalbosh
