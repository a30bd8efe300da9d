// kalbosh-headless SCRIPT: plays the program from a script; see the README.
#include <fstream>
#include <iostream>
#include <string_view>

#include "platform/headless/headless_runner.h"

// Status 2 means a wrong argument count or a file that cannot be opened, before any script is run;
// otherwise the status is what runHeadlessScript returns.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kalbosh-headless SCRIPT   (SCRIPT a file, or - for standard input)\n";
    return 2;
  }
  const std::string_view name = argv[1];
  if (name == "-") return kalbosh::runHeadlessScript(std::cin, std::cout, std::cerr);
  std::ifstream file{std::string(name)};
  if (!file) {
    std::cerr << "kalbosh-headless: cannot read " << name << '\n';
    return 2;
  }
  return kalbosh::runHeadlessScript(file, std::cout, std::cerr);
}
