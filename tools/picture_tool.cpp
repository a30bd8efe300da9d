// kalbosh-picture: builds, shows, prints and converts back the game's picture files.

#include <iostream>
#include <string>
#include <vector>

#include "tools/picture_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kalbosh::runPictureCommand(args, std::cout, std::cerr);
}
