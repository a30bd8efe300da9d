// kalbosh-headless [--pictures DIR] SCRIPT: plays the program from a script; see the README.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "hosts/headless/headless_runner.h"
#include "platform/pictures/picture_lookup.h"
#include "shell/title_screen.h"

int main(int argc, char** argv) {
  std::filesystem::path pictures;
  if (argc == 4 && std::string_view(argv[1]) == "--pictures") {
    pictures = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::cerr
        << "usage: kalbosh-headless [--pictures DIR] SCRIPT   (SCRIPT a file, or - for standard input)\n";
    return 2;
  }
  if (pictures.empty())
    pictures = kalbosh::findPictureFolder(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                          {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
  const std::string_view name = argv[1];
  if (name == "-") return kalbosh::runHeadlessScript(std::cin, std::cout, std::cerr, pictures);
  std::ifstream file{std::string(name)};
  if (!file) {
    std::cerr << "kalbosh-headless: cannot read " << name << '\n';
    return 2;
  }
  return kalbosh::runHeadlessScript(file, std::cout, std::cerr, pictures);
}
