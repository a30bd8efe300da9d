#include "game/loss_screen.h"

#include "console/pc_colours.h"

namespace kalbosh {

namespace {

constexpr const char* kLossMessage = "SORRY, YOU DIDN'T GUESS THE WORD. THE WORD WAS ";
constexpr int kQuote = 34;

void showMessage(TextConsole& console, const Text& secretWord) {
  console.moveCursor(25, 14);
  console.setColours(kYellow + kBlinking, kBlack);
  console.printText(kLossMessage);
  console.printText(charText(kQuote));
  console.printText(secretWord);
  console.printText(charText(kQuote));
  // Row 25 never scrolls: this line break moves only the (still blank) rows above it.
  console.printLine(".");
}

// Copies of the word in random colours, column by column, over rows 1 to 24. Backgrounds 0 to 6
// and foregrounds 7 to 13 never meet, so every copy stays readable.
void scatterWord(TextConsole& console, const Text& secretWord) {
  for (float c = 1; c <= 80; c = c + 5) {
    for (float r = 1; r <= 24; r = r + 1) {
      float background = floorToWhole(static_cast<long double>(console.randomUnit()) * 7);
      float foreground = floorToWhole(static_cast<long double>(console.randomUnit()) * 7) + 7;
      console.setColours(roundToInteger(foreground), roundToInteger(background));
      console.moveCursor(roundToInteger(r), roundToInteger(c));
      console.printText(secretWord);
    }
  }
}

void fallingSweep(TextConsole& console) {
  for (float i = 1999; i >= 1; i = i - 90) {
    for (float t = 1; t <= 50; t = t + 1) {
      console.playTone(roundToInteger(50.0L + t + i), 0.04f);
      console.playTone(roundToInteger(48.0L + 3.0L * t + i), 0.025f);
    }
  }
}

}  // namespace

ShellState runLossScreen(Program& program) {
  TextConsole& console = program.console;
  const Text& secretWord = program.vars.game.secretWord;
  console.setColours(kLightGrey, kBlack);
  console.clearScreen();
  console.setPageSize();
  showMessage(console, secretWord);
  // No key is awaited, and keys pressed meanwhile wait for the next game.
  console.narrate("Sorry, you didn't guess the word. The word was " + secretWord +
                  ". A new game starts by itself in a few seconds.");
  console.moveCursor(1, 1);
  scatterWord(console, secretWord);
  fallingSweep(console);
  // No key is awaited: the next game starts while the last tones of the sweep still sound.
  return ShellState::newGame;
}

}  // namespace kalbosh
