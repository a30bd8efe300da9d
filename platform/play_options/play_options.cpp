/*
 * Builds the option table shared by the playing programs, reads the command line through it, and
 * words the usage and help texts. The options are tied to the fields of one PlayChoices, so that
 * object must outlive the table, and the same one must be given to readPlayCommandLine, which
 * looks at it after parsing. A status in return means the program ends; an empty result means it
 * goes on.
 */
#include "platform/play_options/play_options.h"

#include <cstdio>

#include "platform/files/shown_name.h"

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
  // Held in a local because begin and end below must come from the same vector.
  const std::vector<CommandLineOption> record = recordOptions(choices.record);
  options.insert(options.end(), record.begin(), record.end());
  options.push_back(switchOption(
      "--help", "print this help, the picture folder and the sound output, and exit", choices.help, "-h"));
  options.push_back(switchOption("--version", "print the version and exit", choices.version));
  return options;
}

int playUsage(std::string_view program, const std::string& problem) {
  // A string_view need not end in a null byte, which %s relies on, hence the copy.
  const std::string name(program);
  std::fprintf(stderr, "%s: %s\nusage: %s [OPTION]...   (%s --help lists them)\n", name.c_str(),
               problem.c_str(), name.c_str(), name.c_str());
  return 2;
}

std::optional<int> readPlayCommandLine(std::string_view program, const PlayChoices& choices,
                                       const std::vector<CommandLineOption>& options,
                                       const std::vector<std::string>& arguments) {
  const ParsedCommandLine line = parseCommandLine(arguments, options);
  // Errors are dealt with before --version, so a wrong command line ends with status 2 even when
  // the version was asked for too.
  if (line.error) return playUsage(program, *line.error);
  // Just the first stray argument is named, quoted so that its bytes cannot act on the terminal.
  if (!line.operands.empty())
    return playUsage(program, "unexpected argument " + quotedText(line.operands.front()));
  if (choices.version) {
    std::printf("%s %s\n", std::string(program).c_str(), projectVersion());
    return 0;
  }
  // Reached with --help as well: choices.help is left for the caller to act on.
  return std::nullopt;
}

SummaryStyle playSummaryStyle(const PlayChoices& choices, std::string_view program) {
  SummaryStyle style;
  style.colours = choices.comfort.contrastColours ? ShareColours::contrast : ShareColours::pc;
  style.program = program;
  return style;
}

std::string picturesAndSoundHelp(const std::optional<std::filesystem::path>& folder, std::string_view sound,
                                 std::string_view why) {
  // The folder is shown as a full path with "." and ".." folded away, so a relative DIR tells
  // where it was looked for: "art/../pics" under /games reads /games/pics.
  const std::string shown =
      folder ? escapedControls(std::filesystem::absolute(*folder).lexically_normal().string())
             : "none found, so the copies built into the program";
  return "Pictures (names in any case): KALBOSH.QZ1, kalbosh.QZ2, win1.bsv to win6.bsv, read from the\n"
         "current directory when it holds KALBOSH.QZ1, else from those installed with the program;\n"
         "--pictures DIR reads them from DIR only. Picture folder: " +
         shown + "\n\nSound output: " + escapedControls(sound) + "\n  (" + escapedControls(why) + ")\n";
}

}  // namespace kalbosh
