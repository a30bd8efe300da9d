/*
 * Plays up to six turns on the shared game state: read a guess, split it and the secret word into
 * letters, score them into marks, then show the result in the letter panel and the coloured boxes.
 * Scoring builds on marks and repeat flags left clear by the turn before. A solved row leads to
 * the win celebration, six unsolved ones to the loss screen.
 */
#include "game/turns.h"

#include <cstddef>

#include "console/pc_colours.h"
#include "game/game_screen.h"
#include "game/guess_field.h"
#include "game/narration.h"
#include "game/upper_case.h"

namespace kalbosh {

namespace {

constexpr int kTurns = 6;
constexpr std::size_t kLetters = 5;

struct MarkLook {
  int background;
  int frequency;
};

MarkLook lookOf(LetterMark mark) {
  switch (mark) {
    case LetterMark::green:
      return {kGreen, 800};
    case LetterMark::orange:
      return {kBrown, 400};
    case LetterMark::white:
      break;
  }
  return {kLightGrey, 99};
}

constexpr float kMarkToneTicks = 2;
// Far above hearing: a silent gap after each mark tone.
constexpr int kRestFrequency = 29999;
constexpr float kRestTicks = 4;

// Letter p (1-based) of a text; empty past its end.
Text letterAt(const Text& text, int p) {
  return static_cast<std::size_t>(p) <= text.size() ? text.substr(static_cast<std::size_t>(p - 1), 1)
                                                    : Text();
}

}  // namespace

ShellState runTurns(Program& program) {
  TextConsole& console = program.console;
  GameState& game = program.vars.game;
  for (game.turn = 1; game.turn <= kTurns; game.turn = game.turn + 1) {
    drawGuessBox(console);
    // Set afresh each turn, since readGuess overwrites both.
    float row = 23;
    float column = 38;
    const Text typed = readGuess(console, row, column, Text(), 5);
    game.guessText = upperCase(typed);
    for (std::size_t p = 0; p < kLetters; ++p) {
      game.guessLetters[p] = letterAt(game.guessText, static_cast<int>(p) + 1);
      game.secretLetters[p] = letterAt(game.secretWord, static_cast<int>(p) + 1);
    }
    // Must come before scoreGuess, whose last pass reads these flags.
    computeRepeatFlags(game);
    scoreGuess(game);
    bool solved = true;
    for (std::size_t p = 0; p < game.guessLetters.size(); ++p)
      solved = solved && game.guessLetters[p] == game.secretLetters[p];
    // The host hears the outcome as the guess is scored, before the boxes show it: a player who
    // leaves while they appear has played the row.
    const int turn = roundToInteger(game.turn);
    console.tellRowScored(turn, game.guessText, game.marks);
    if (solved)
      console.tellGameWon(turn);
    else if (turn == kTurns)
      console.tellGameLost();
    // Boxes are three lines high, so this moves to the row showMarks draws next.
    game.rowBase = game.rowBase + 3;
    updateLetterPanel(console, game);
    showMarks(console, game);
    console.narrate(rowNarration(turn, game));
    console.tellRowShown(turn);

    // Leaves before the clearing below: the win celebration redraws this row from guessLetters and
    // rowBase.
    if (solved) return ShellState::winCelebration;

    // scoreGuess never sets a plain miss to white, and flags are only ever raised, so both must be
    // reset between turns.
    game.guessLetters.fill(Text());
    game.marks.fill(LetterMark::white);
    game.repeatFlags.fill(0);
  }
  return ShellState::lossScreen;
}

// Flags belong to positions of the secret word: LEVEL gives 1 1 0 1 1.
void computeRepeatFlags(GameState& game) {
  for (std::size_t p = 0; p < kLetters; ++p)
    for (std::size_t q = 0; q < kLetters; ++q)
      if (q != p && game.secretLetters[p] == game.secretLetters[q]) game.repeatFlags[p] = 1;
}

// Counts are never balanced, and a position whose secret letter stands twice shows no orange.
void scoreGuess(GameState& game) {
  for (std::size_t p = 0; p < kLetters; ++p)
    if (game.guessLetters[p] == game.secretLetters[p]) game.marks[p] = LetterMark::green;
  // Greens are settled first and skipped here, or a letter that also stands elsewhere would turn
  // them orange. Secret HOTEL, guess LEVEL: orange, orange, white, green, green.
  for (std::size_t p = 0; p < kLetters; ++p) {
    if (game.marks[p] == LetterMark::green) continue;
    for (std::size_t q = 0; q < kLetters; ++q)
      if (q != p && game.guessLetters[p] == game.secretLetters[q]) game.marks[p] = LetterMark::orange;
  }
  // With secret LEVEL and guess VOTES, the V turns orange, then white again because position 1 is
  // flagged.
  for (std::size_t p = 0; p < kLetters; ++p)
    if (game.repeatFlags[p] == 1 && game.marks[p] != LetterMark::green) game.marks[p] = LetterMark::white;
}

void updateLetterPanel(TextConsole& console, const GameState& game) {
  for (int k = 1; k <= 26; ++k) {
    const Text letter = charText(64 + k);
    for (std::size_t p = 0; p < kLetters; ++p) {
      if (letter != game.guessLetters[p]) continue;
      // For E, k is 5: row 6, column 6. Cells start two columns apart but print three characters,
      // so neighbours share a blank.
      const PanelCell cell = panelCell(k);
      console.setColours(kBrightWhite, kBlue);  // the same for every letter, set again each time
      console.moveCursor(cell.row, cell.column);
      console.printText(" ");
      console.printText(letter);
      console.printLine(" ");
    }
  }
}

void showMarks(TextConsole& console, const GameState& game) {
  for (std::size_t slot = 0; slot < kLetters; ++slot) {
    // Slots count from 0, box positions from 1, which puts the boxes at columns 28 to 48.
    const int p = static_cast<int>(slot) + 1;
    const MarkLook look = lookOf(game.marks[slot]);
    console.setColours(kBrightWhite, look.background);
    drawLetterBox(console, roundToInteger(game.rowBase), boxColumn(p), game.guessLetters[slot]);
    console.playTone(look.frequency, kMarkToneTicks);
    console.playTone(kRestFrequency, kRestTicks);
  }
}

}  // namespace kalbosh
