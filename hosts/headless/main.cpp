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

// Returns the status for main to pass on, the same 2 that an unreadable script gives.
int usage(const std::string& problem) {
  std::cerr << "kalbosh-headless: " << problem << '\n' << kUsage;
  return 2;
}

// What the command line asks for.
struct Choices {
  std::filesystem::path pictures;  // empty: found as kalbosh finds them
  bool help = false, version = false;
  kalbosh::ComfortOptions comfort;
};

// The options are tied to the fields of `choices`: parsing writes there and main reads the results
// from it, so `choices` must outlive the list returned.
std::vector<kalbosh::CommandLineOption> optionsSetting(Choices& choices) {
  return {
      kalbosh::folderOption("--pictures", "read the pictures from DIR only", choices.pictures),
      kalbosh::switchOption("--reduced-flashing",
                            "png shows large changes at most three times a second, as kalbosh does",
                            choices.comfort.reducedFlashing),
      kalbosh::switchOption("--contrast-colours",
                            "png shows the marks in colours apart for every colour vision",
                            choices.comfort.contrastColours),
      kalbosh::switchOption("--help", "print this help and exit", choices.help, "-h"),
      kalbosh::switchOption("--version", "print the version and exit", choices.version),
  };
}

int printVersion() {
  std::cout << "kalbosh-headless " << kalbosh::projectVersion() << '\n';
  return 0;
}

// Describes the very list the parser was given, so an option added to optionsSetting() shows up
// here without more work.
int printHelp(const std::vector<kalbosh::CommandLineOption>& options) {
  std::cout << kUsage << "\n"
            << "Plays Kalbosh from a script with no terminal and no sound device, on the game's own clock\n"
               "without pacing, and prints what the script asks for. The pictures are found as kalbosh\n"
               "finds them. Exit status: 0 after a complete run (also one that a missing picture ends),\n"
               "1 when a PNG or WAV file cannot be written, 2 for a script or command line it cannot read.\n"
               "\nOptions:\n"
            << kalbosh::describeOptions(options) << "\n"
            << kalbosh::scriptCommandsHelp();
  return 0;
}

// Where the pictures come from: a folder, or the copies built into the program.
struct Pictures {
  std::filesystem::path folder;
  // Null when `folder` is to be read. When set, it takes the place of `folder`, which is then left
  // empty.
  const std::vector<kalbosh::BuiltInFile>* builtIn = nullptr;
};

// The folder given, else the first that holds the title, else the copies built in.
Pictures findPictures(const std::filesystem::path& given) {
  // A folder named on the command line is taken without a look inside: if a picture is missing
  // there, no other folder is tried here.
  if (!given.empty()) return {given};
  // The title picture stands for the whole set: a folder that holds it is taken to hold the rest.
  const auto found = kalbosh::findPictureFolderHolding(kalbosh::kTitlePicture, kalbosh::programFolder(),
                                                       {KALBOSH_INSTALLED_PICTURES, KALBOSH_BUILT_PICTURES});
  if (found) return {*found};
  return {{}, &kalbosh::builtInPictures()};
}

// The script of that name, "-" for standard input, run to its end.
int runScriptNamed(const std::string& name, const Choices& choices, const Pictures& pictures) {
  // Only the bare name means standard input, so a script file really named - can still be run as
  // ./-.
  if (name == "-") {
    kalbosh::FileScriptSource input(STDIN_FILENO);
    return kalbosh::runHeadlessScript(input, std::cout, std::cerr, pictures.folder, "standard input",
                                      choices.comfort, pictures.builtIn);
  }
  // O_CLOEXEC keeps the descriptor from passing to a program started by exec.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "kalbosh-headless: " << kalbosh::shownName(name) << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  // The source reads through the descriptor, which therefore stays open until the run has
  // returned. The status is held meanwhile, so that a failed run goes through the close as well.
  kalbosh::FileScriptSource file(fd);
  const int status = kalbosh::runHeadlessScript(file, std::cout, std::cerr, pictures.folder, name,
                                                choices.comfort, pictures.builtIn);
  close(fd);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Choices choices;
  const std::vector<kalbosh::CommandLineOption> options = optionsSetting(choices);
  const kalbosh::ParsedCommandLine line =
      kalbosh::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options);
  // A bad command line is reported before anything else. --version and --help come before the
  // operand count, so they work without a SCRIPT; given both, the version wins.
  if (line.error) return usage(*line.error);
  if (choices.version) return printVersion();
  if (choices.help) return printHelp(options);
  if (line.operands.size() != 1) return usage(line.operands.empty() ? "no script given" : "one script only");
  // The search for pictures waits until there is exactly one script to run, so help and usage
  // errors do not depend on it.
  return runScriptNamed(line.operands.front(), choices, findPictures(choices.pictures));
}
