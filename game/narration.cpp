/*
 * Puts a scored row into words from the guess letters and their marks, so it must run after
 * scoring and before the turn loop clears both; turn 2 starts with "Row 2:".
 */
#include "game/narration.h"

#include <string>

namespace kalbosh {

namespace {

const char* markWords(LetterMark mark) {
  switch (mark) {
    case LetterMark::green:
      return "right place";
    case LetterMark::orange:
      return "wrong place";
    case LetterMark::white:
      break;
  }
  return "not in word";
}

}  // namespace

Text rowNarration(int turn, const GameState& game) {
  Text words = "Row " + std::to_string(turn) + ":";
  for (std::size_t p = 0; p < game.marks.size(); ++p) {
    words += p == 0 ? " " : ", ";
    words += game.guessLetters[p] + " " + markWords(game.marks[p]);
  }
  return words + ".";
}

}  // namespace kalbosh
