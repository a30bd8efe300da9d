/*
 * Builds the text to share from a game's marks alone: a score line, a blank line, then a line of
 * squares for each row.
 */
#include "platform/record/share_text.h"

namespace kalbosh {

namespace {

constexpr const char* kGreenSquare = "\U0001F7E9";
constexpr const char* kBlueSquare = "\U0001F7E6";
constexpr const char* kOrangeSquare = "\U0001F7E7";
constexpr const char* kWhiteSquare = "\u2B1C";

const char* square(LetterMark mark, ShareColours colours) {
  switch (mark) {
    case LetterMark::green:
      return colours == ShareColours::contrast ? kBlueSquare : kGreenSquare;
    case LetterMark::orange:
      return kOrangeSquare;
    case LetterMark::white:
      break;
  }
  // Reached for white, and for a value outside the enum.
  return kWhiteSquare;
}

}  // namespace

std::string shareScore(const PlayedGame& game) {
  // Anything but a win gives X, a game left included; for a win the number of rows is the number
  // of guesses.
  const std::string guesses = game.outcome == GameOutcome::won ? std::to_string(game.rows.size()) : "X";
  return guesses + "/" + std::to_string(kGuessesAllowed);
}

std::string shareText(const PlayedGame& game, ShareColours colours) {
  std::string text = "Kalbosh " + shareScore(game) + "\n\n";
  for (const RowMarks& row : game.rows) {
    for (LetterMark mark : row) text += square(mark, colours);
    text += '\n';
  }
  return text;
}

}  // namespace kalbosh
