/*
 * Runs the guess entry field as a key loop: each pass waits for one key, updates the typed text or
 * leaves it alone, and redraws the field. Only Enter on exactly five letters returns the text, in
 * the case it was typed; Esc says goodbye and ends the program.
 */
#include "game/guess_field.h"

#include "console/pc_colours.h"
#include "console/pc_key.h"
#include "game/upper_case.h"

namespace kalbosh {

namespace {

const Text kPlaceholder = ".....";
constexpr std::size_t kGuessLength = 5;  // Enter wants five letters, whatever the field holds

bool isLetter(const Text& key) {
  const Text upper = upperCase(key);
  const auto code = static_cast<unsigned char>(upper[0]);
  return code >= 65 && code <= 90;
}

}  // namespace

Text readGuess(TextConsole& console, float& row, float& column, const Text& prompt, float maxLength) {
  // A reset of program state while a guess is being typed would pull the game out from under it.
  TextConsole::BelowTopLevel guard(console);

  console.moveCursor(roundToInteger(row), roundToInteger(column));
  console.printText(prompt);
  Text fieldText;
  // The field starts where the prompt ended, so the caller's position is overwritten here and
  // every redraw returns to it.
  row = static_cast<float>(console.cursorRow());
  column = static_cast<float>(console.cursorColumn());

  for (;;) {
    const Text key = console.waitKey();
    if (key == keyText::enter && fieldText.size() == kGuessLength) return fieldText;
    if (key == keyText::esc) {
      console.setColours(kLightGrey, kBlack);
      console.clearScreen();
      console.printLine("Bye-bye!");
      console.narrate("Bye-bye!");
      console.endProgram();
    } else if (key == keyText::backspace) {
      if (fieldText.empty()) {
        console.narrate("Backspace: the field is empty.");
      } else {
        // Built before pop_back, because the narration names the letter about to go.
        console.narrate("Backspace: " + upperCase(fieldText.substr(fieldText.size() - 1)) + " taken back.");
        fieldText.pop_back();
      }
    } else if (static_cast<float>(fieldText.size()) < maxLength && isLetter(key)) {
      fieldText += key;
      console.narrate(upperCase(key));
    } else if (isLetter(key)) {
      console.narrate("The field is full: Enter makes the guess.");
    } else if (key == keyText::enter) {
      console.narrate("Enter wants five letters.");
    }
    // Dots go down first and the text over them: after Backspace on "ABC" the field reads "AB..."
    // with no C left behind.
    console.moveCursor(roundToInteger(row), roundToInteger(column));
    console.printLine(kPlaceholder);
    console.moveCursor(roundToInteger(row), roundToInteger(column));
    console.printText(upperCase(fieldText));
  }
}

}  // namespace kalbosh
