#include "game/word_choice.h"

#include "game/upper_case.h"

namespace kalbosh {

namespace {
const Text kWordEndMarker = "EIND";
}

void loadWordList(Program& program) {
  WordList& words = program.vars.words;
  for (;;) {
    Text item = program.console.readDataItem();
    if (item == kWordEndMarker) return;
    words.wordCount = words.wordCount + 1;
    // at(): a list longer than the table's capacity must not write past it.
    words.entries.at(static_cast<std::size_t>(roundToInteger(words.wordCount))) = std::move(item);
  }
}

void chooseSecretWord(Program& program) {
  WordList& words = program.vars.words;
  const float u = program.console.randomUnit();
  // u lies on a grid of 2^-24 and the count is small, so the product is exact when held wide.
  const long double v = static_cast<long double>(u) * (static_cast<long double>(words.wordCount) - 1) + 1;
  words.wordIndex = roundToInteger(v);
  program.vars.game.secretWord =
      upperCase(words.entries.at(static_cast<std::size_t>(roundToInteger(words.wordIndex))));
}

}  // namespace kalbosh
