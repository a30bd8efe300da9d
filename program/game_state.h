#pragma once
// The record of one game.

#include <array>

#include "console/letter_mark.h"
#include "console/text_builders.h"

namespace kalbosh {

// Arrays are indexed by guess position p - 1 (p = 1 to 5).
struct GameState {
  Text secretWord;  // five upper-case letters
  std::array<Text, 5> secretLetters;
  Text guessText;  // the guess, upper-cased
  std::array<Text, 5> guessLetters;
  std::array<float, 5> repeatFlags{};  // 1 where the secret letter stands twice
  RowMarks marks{};
  float rowBase = 0;  // top screen row of the current guess's boxes
  // float on purpose, like every number of the game: a whole value held in single precision.
  float turn = 0;  // 1..6; 7 after the sixth wrong guess
};

}  // namespace kalbosh
