// kalbosh-picture: builds, shows, prints and converts back the game's picture files.

#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "tools/picture_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "kalbosh-picture " << kalbosh::projectVersion() << '\n';
    return 0;
  }
  return kalbosh::runPictureCommand(args, std::cout, std::cerr);
}
