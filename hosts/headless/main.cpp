// kalbosh-headless [--pictures DIR] [--reduced-flashing] [--contrast-colours] SCRIPT: plays the program from
// a script; --help says how.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_runner.h"
#include "hosts/headless/script_help.h"
#include "hosts/headless/script_reader.h"
#include "platform/command_line/command_line.h"
#include "platform/files/shown_name.h"
#include "platform/pictures/built_in_pictures.h"
#include "platform/pictures/picture_lookup.h"
#include "shell/title_screen.h"

namespace {

constexpr const char* kUsage =
    "usage: kalbosh-headless [--pictures DIR] [--reduced-flashing] [--contrast-colours] SCRIPT\n"
    "       (SCRIPT a file, or - for standard input)\n";

int usage(const std::string& problem) {
  std::cerr << "kalbosh-headless: " << problem << '\n' << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path pictures;
  bool help = false, version = false;
  kalbosh::ComfortOptions comfort;
  const std::optional<std::string> fine;
  const std::vector<kalbosh::CommandLineOption> options = {
      {"--pictures", "DIR", "read the pictures from DIR only",
       [&](const std::string& dir) -> std::optional<std::string> {
         if (dir.empty()) return "needs a folder";
         pictures = dir;
         return fine;
       }},
      {"--reduced-flashing", "", "png shows large changes at most three times a second, as kalbosh does",
       [&](const std::string&) {
         comfort.reducedFlashing = true;
         return fine;
       }},
      {"--contrast-colours", "", "png shows the marks in colours apart for every colour vision",
       [&](const std::string&) {
         comfort.contrastColours = true;
         return fine;
       }},
      {"--help", "", "print this help and exit",
       [&](const std::string&) {
         help = true;
         return fine;
       },
       "-h"},
      {"--version", "", "print the version and exit",
       [&](const std::string&) {
         version = true;
         return fine;
       }},
  };
  const kalbosh::ParsedCommandLine line =
      kalbosh::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options);
  if (line.error) return usage(*line.error);
  if (version) {
    std::cout << "kalbosh-headless " << kalbosh::projectVersion() << '\n';
    return 0;
  }
  if (help) {
    std::cout
        << kUsage << "\n"
        << "Plays Kalbosh from a script with no terminal and no sound device, on the game's own clock\n"
           "without pacing, and prints what the script asks for. The pictures are found as kalbosh\n"
           "finds them. Exit status: 0 after a complete run (also one that a missing picture ends),\n"
           "1 when a PNG or WAV file cannot be written, 2 for a script or command line it cannot read.\n"
           "\nOptions:\n"
        << kalbosh::describeOptions(options) << "\n"
        << kalbosh::scriptCommandsHelp();
    return 0;
  }
  if (line.operands.size() != 1) return usage(line.operands.empty() ? "no script given" : "one script only");
  // Where no folder holds the title, the copies built into the program.
  const std::vector<kalbosh::BuiltInFile>* builtIn = nullptr;
  if (pictures.empty()) {
    const auto found =
        kalbosh::findPictureFolderHolding(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                          {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
    pictures = found.value_or("the program itself");
    if (!found) builtIn = &kalbosh::builtInPictures();
  }
  const std::string& name = line.operands.front();
  if (name == "-") {
    kalbosh::FileScriptSource input(STDIN_FILENO);
    return kalbosh::runHeadlessScript(input, std::cout, std::cerr, pictures, "standard input", comfort,
                                      builtIn);
  }
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "kalbosh-headless: " << kalbosh::shownName(name) << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  kalbosh::FileScriptSource file(fd);
  const int status = kalbosh::runHeadlessScript(file, std::cout, std::cerr, pictures, name, comfort, builtIn);
  close(fd);
  return status;
}
