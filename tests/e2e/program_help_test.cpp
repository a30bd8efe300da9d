// --help and --version of the three programs: status 0, on standard output, one version (the
// project's), and the headless runner's help naming every script command it knows.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

using testing::quoted;
using testing::readFile;

// Starts the built programs through the shell and checks what a user gets from their options: exit
// status, standard output and standard error, kept apart. Each call of run works in its own
// temporary folder, so no test sees another's files. The parameterized tests put the same demands
// on all three programs. The HeadlessHelp tests then compare the runner's help with its script
// commands in both directions, using the names that commandsInHelp cuts out of the text.
struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome run(const char* program, const std::string& arguments, const std::string& input = "") {
  testing::TempDir dir;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the shell opens it as standard input.
  std::ofstream(dir / "input") << input;
  const testing::CommandOutcome r =
      testing::runIn(dir.path(), quoted(program) + " " + arguments + " <input 2>stderr");
  // The messages are read while the return value is built, before dir goes out of scope and its
  // folder with it.
  return {r.status, r.out, readFile(dir / "stderr")};
}

struct Program {
  const char* name;
  const char* path;
};

class EveryProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EveryProgram, HelpGoesToStandardOutputWithStatus0) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const Outcome r = run(GetParam().path, option);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(GetParam().name), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
  }
}

TEST_P(EveryProgram, VersionIsTheProjectsOnOneLine) {
  const Outcome r = run(GetParam().path, "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string(GetParam().name) + " " + KALBOSH_PROJECT_VERSION + "\n");
}

TEST_P(EveryProgram, AnUnknownOptionIsRefusedOnStandardErrorWithStatus2) {
  const Outcome r = run(GetParam().path, "--no-such-option");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgram,
                         ::testing::Values(Program{"kalbosh", KALBOSH_TERMINAL_BIN},
                                           Program{"kalbosh-headless", KALBOSH_HEADLESS_BIN},
                                           Program{"kalbosh-picture", KALBOSH_PICTURE_BIN}),
                         [](const auto& instance) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "kalbosh-headless" becomes "kalbosh_headless".
                           std::string name = instance.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The script commands of the runner, one entry each in its help: "  NAME ...".
std::vector<std::string> commandsInHelp(const std::string& help) {
  std::vector<std::string> names;
  // If the help has no "Script:" heading, find gives npos and substr throws std::out_of_range, so
  // the calling test fails instead of going on with an empty list.
  std::istringstream lines(help.substr(help.find("\nScript:")));
  // An entry has exactly two spaces before its name; deeper indented lines are taken as
  // continuations. From "  wait MS" the space is found at 6, so four characters from index 2 give
  // "wait". With no space after the name, the rest of the line is taken.
  for (std::string line; std::getline(lines, line);)
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ')
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

TEST(HeadlessHelp, NamesEveryScriptCommand) {
  const Outcome r = run(KALBOSH_HEADLESS_BIN, "--help");
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> named = commandsInHelp(r.out);
  for (const char* command : {"clock", "key", "type", "wait", "idle", "screen", "attrs", "cursor", "palette",
                              "tones", "png", "sound"})
    EXPECT_NE(std::find(named.begin(), named.end(), command), named.end()) << command << " in\n" << r.out;
  EXPECT_NE(r.out.find("Key names:"), std::string::npos);
  EXPECT_NE(r.out.find("--pictures DIR"), std::string::npos);
}

TEST(HeadlessHelp, NamesOnlyCommandsTheRunnerKnows) {
  // The opposite direction of the test above: every name found in the help is sent to the runner
  // as a script of one line.
  const Outcome help = run(KALBOSH_HEADLESS_BIN, "--help");
  for (const std::string& command : commandsInHelp(help.out)) {
    SCOPED_TRACE(command);
    // Alone on its line a command may lack its argument, but it is never unknown.
    const Outcome r = run(KALBOSH_HEADLESS_BIN, "-", command + "\n");
    EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kalbosh
