#pragma once
// Running a program through the shell, as a player or a script would.

#include <filesystem>
#include <string>

namespace kalbosh::testing {

struct CommandOutcome {
  int status = -1;  // the exit status, or -1 when the command did not exit normally
  std::string out;  // its standard output
};

// Runs `command` with /bin/sh in the folder `dir`; standard error goes where the command sends it.
CommandOutcome runIn(const std::filesystem::path& dir, const std::string& command);

// The path (or any text) in single quotes for a shell command line, its own single quotes kept.
std::string quoted(const std::filesystem::path& path);

// The whole content of a file, empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

}  // namespace kalbosh::testing
