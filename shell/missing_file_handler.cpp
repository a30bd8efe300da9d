#include "shell/missing_file_handler.h"

#include "console/pc_colours.h"

namespace kalbosh {

void missingFileHandler(TextConsole& console) {
  console.setColours(kBrightWhite, kBlack);
  console.clearScreen();
  console.printLine("Missing file!");
  console.narrate("Missing file!");
  console.playTone(777, 5);
  // The end silences the speaker at once, so the tone is heard out first.
  console.waitForTonesToEnd();
  console.endProgram();
}

}  // namespace kalbosh
