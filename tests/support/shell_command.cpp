/*
 * Runs shell commands and collects their output and exit status, with helpers that quote text for
 * the shell and read files back.
 */
#include "tests/support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kalbosh::testing {

CommandOutcome runIn(const std::filesystem::path& dir, const std::string& command) {
  // With && a failed cd keeps a simple command from running in the wrong folder, and the status of
  // cd is reported.
  const std::string line = "cd " + quoted(dir) + " && " + command;
  CommandOutcome outcome;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return outcome;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) outcome.out.append(buf, n);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string quoted(const std::filesystem::path& path) {
  std::string q = "'";
  // The text it's becomes 'it'\''s': the quotes are closed, an escaped one added, and the quotes
  // opened again.
  for (char c : path.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kalbosh::testing
