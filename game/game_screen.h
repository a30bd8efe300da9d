#pragma once
// A new game, the game screen and the board's geometry.

#include "program/program.h"

namespace kalbosh {

ShellState runNewGame(Program& program);
void drawGameScreen(TextConsole& console);
void drawGuessBox(TextConsole& console);
// One letter box of three lines at (row, column), in the current colours.
void drawLetterBox(TextConsole& console, int row, int column, const Text& letter);
// Left column of the box of guess position p (1 to 5).
constexpr int boxColumn(int p) { return 23 + 5 * p; }
// Where the cell of alphabet letter k (1 = A .. 26 = Z) starts: its row and first column.
struct PanelCell {
  int row;
  int column;
};
constexpr PanelCell panelCell(int k) { return {5 + (k - 1) / 3, 4 + 2 * ((k - 1) % 3)}; }

}  // namespace kalbosh
