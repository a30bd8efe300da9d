/*
 * Start-up puts the program into a known state and loads the title picture, then the title loop
 * polls for keys and turns the first one into the next state or the end of the program. The error
 * trap goes in before the picture is loaded, so a failed load reaches missingFileHandler.
 */
#include "shell/title_screen.h"

#include "console/pc_colours.h"
#include "console/pc_key.h"
#include "shell/missing_file_handler.h"

namespace kalbosh {

ShellState runStartUp(Program& program) {
  TextConsole& console = program.console;
  resetProgramState(program);
  console.setTextMode();
  console.installErrorTrap(missingFileHandler);
  console.loadScreenImage(kTitlePicture);
  return ShellState::title;
}

ShellState runTitleScreen(Program& program) {
  TextConsole& console = program.console;
  const Text faqMarker = charText(219);
  console.narrate(
      "Kalbosh, the title screen. F1: questions and answers. Esc: leave. Any other key: a new game.");
  for (;;) {
    // Bound again on every pass, F1 comes out of pollKey as the marker compared below.
    console.bindFunctionKey(1, faqMarker);
    program.vars.titleKey = console.pollKey();
    const Text& key = program.vars.titleKey;
    if (key == faqMarker) return ShellState::faq;
    if (key == keyText::esc) {
      console.setColours(kBrightWhite, kBlack);
      console.clearScreen();
      console.printLine(" Bye-bye!");
      console.narrate("Bye-bye!");
      console.printLine("");
      console.endProgram();
    }
    if (key.empty()) continue;
    return ShellState::newGame;
  }
}

}  // namespace kalbosh
