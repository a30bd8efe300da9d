#include "game/game_screen.h"

#include <initializer_list>

#include "console/pc_colours.h"
#include "game/word_choice.h"

namespace kalbosh {

namespace {

Text codes(std::initializer_list<int> list) {
  Text t;
  for (int c : list) t += charText(c);
  return t;
}

Text times(const Text& piece, int n) {
  Text t;
  for (int i = 0; i < n; ++i) t += piece;
  return t;
}

// A box piece: a left end, a run of one character, a right end.
Text edge(int left, int run, int count, int right) {
  return charText(left) + repeatChar(count, run) + charText(right);
}

constexpr int kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr int kHorizontal = 196, kVertical = 179, kBlank = 32, kFullStop = 46;

}  // namespace

ShellState runNewGame(Program& program) {
  resetProgramState(program);
  drawGameScreen(program.console);
  program.console.narrate(
      "A new game. Guess the secret word of five letters in six tries: type a guess, Backspace takes "
      "a letter back, Enter makes the guess, Esc leaves.");
  program.console.reseedFromClock();
  loadWordList(program);
  chooseSecretWord(program);
  program.console.tellGameStarted();
  return ShellState::turns;
}

void drawGameScreen(TextConsole& console) {
  const Text boardTop = times(edge(kTopLeft, kHorizontal, 3, kTopRight), 5);
  const Text boardMiddle = times(edge(kVertical, kBlank, 3, kVertical), 5);
  const Text boardBottom = times(edge(kBottomLeft, kHorizontal, 3, kBottomRight), 5);
  const Text panelTop = edge(kTopLeft, kHorizontal, 7, kTopRight);
  const Text panelSide = edge(kVertical, kBlank, 7, kVertical);
  const Text panelBottom = edge(kBottomLeft, kHorizontal, 7, kBottomRight);

  console.setColours(kDarkGrey, kBlue);
  console.clearScreen();

  // The frame writes into column 80 and along row 25; the pending wrap keeps that from scrolling.
  // Its colours, and those of the board, the names and the panel below, are set again before
  // each piece though they have not changed: every call costs machine time, so each one stays.
  console.setColours(kLightGrey, kBlue);
  console.moveCursor(1, 1);
  console.printText(charText(kTopLeft));
  console.printText(repeatChar(78, kHorizontal));
  console.printText(charText(kTopRight));
  for (int i = 2; i <= 24; ++i) {
    console.setColours(kLightGrey, kBlue);
    console.moveCursor(i, 1);
    console.printText(charText(kVertical));
    console.setColours(kLightGrey, kBlue);
    console.moveCursor(i, 80);
    console.printText(charText(kVertical));
  }
  console.setColours(kLightGrey, kBlue);
  console.moveCursor(25, 1);
  console.printText(charText(kBottomLeft));
  console.printText(repeatChar(78, kHorizontal));
  console.printText(charText(kBottomRight));

  for (int t = 1; t <= 6; ++t) {
    console.setColours(kDarkGrey, kBlack);
    console.moveCursor(3 * t, 28);
    console.printLine(boardTop);
    console.setColours(kDarkGrey, kBlack);
    console.moveCursor(3 * t + 1, 28);
    console.printLine(boardMiddle);
    console.setColours(kDarkGrey, kBlack);
    console.moveCursor(3 * t + 2, 28);
    console.printLine(boardBottom);
  }

  console.moveCursor(2, 3);
  console.setColours(kLightGrey, kBlue);
  console.printLine("KALBOSH");
  console.moveCursor(24, 72);
  console.setColours(kLightGrey, kBlue);
  console.printText("KALBOSH");

  console.moveCursor(24, 3);
  console.setColours(kDarkGrey, kBlue);
  console.printText("PRESS ESC TO EXIT");

  console.setColours(kDarkGrey, kBlue);
  console.moveCursor(4, 3);
  console.printLine(panelTop);
  for (int row = 5; row <= 13; ++row) {
    console.moveCursor(row, 3);
    console.printLine(panelSide);
  }
  console.moveCursor(14, 3);
  console.printLine(panelBottom);

  // Three letters to a row; the ninth row has room for a 27th that does not exist.
  int counter = 0;
  for (int i = 1; i <= 9; ++i) {
    for (int k = 1; k <= 5; k += 2) {
      ++counter;
      if (counter > 26) return;
      console.setColours(kDarkGrey, kBlue);  // unchanged, set again for every letter
      console.moveCursor(i + 4, k + 3);
      console.printText(" ");
      console.printText(charText(64 + counter));
      console.printText(" ");
    }
  }
}

void drawGuessBox(TextConsole& console) {
  console.setColours(kLightBlue, kBlack);
  console.moveCursor(22, 37);
  console.printText(edge(kTopLeft, kHorizontal, 5, kTopRight));
  console.moveCursor(23, 37);
  console.printText(edge(kVertical, kBlank, 5, kVertical));
  console.moveCursor(24, 37);
  console.printText(edge(kBottomLeft, kHorizontal, 5, kBottomRight));
  // The field draws its letters in the colours left here.
  console.setColours(kBrightWhite, kBlack);
  console.moveCursor(23, 38);
  console.printText(repeatChar(5, kFullStop));
}

void drawLetterBox(TextConsole& console, int row, int column, const Text& letter) {
  console.moveCursor(row, column);
  console.printText(edge(kTopLeft, kHorizontal, 3, kTopRight));
  console.moveCursor(row + 1, column);
  console.printText(codes({kVertical, kBlank}));
  console.printText(letter);
  console.printText(codes({kBlank, kVertical}));
  console.moveCursor(row + 2, column);
  console.printText(edge(kBottomLeft, kHorizontal, 3, kBottomRight));
}

}  // namespace kalbosh
