#include "platform/play_options/play_options.h"

namespace kalbosh {

std::vector<CommandLineOption> playOptions(PlayChoices& choices, const std::vector<CommandLineOption>& own) {
  std::vector<CommandLineOption> options{
      folderOption("--pictures", "read the pictures from DIR only", choices.pictures)};
  options.insert(options.end(), own.begin(), own.end());
  options.push_back(switchOption(
      "--reduced-flashing",
      "show large changes of the screen (the winner's prompt flickers it between black and red "
      "some 23 times a second, as on the PC) at most three times a second; the game keeps its pace",
      choices.comfort.reducedFlashing));
  options.push_back(
      switchOption("--contrast-colours",
                   "show the marks (right place, wrong place, not in word) in colours that stay "
                   "apart for every kind of colour vision",
                   choices.comfort.contrastColours));
  const std::vector<CommandLineOption> record = recordOptions(choices.record);
  options.insert(options.end(), record.begin(), record.end());
  options.push_back(switchOption(
      "--help", "print this help, the picture folder and the sound output, and exit", choices.help, "-h"));
  options.push_back(switchOption("--version", "print the version and exit", choices.version));
  return options;
}

}  // namespace kalbosh
