#include "tests/support/script_run.h"

#include <sstream>

#include "platform/headless/headless_runner.h"

namespace kalbosh::testing {

ScriptRun runScript(std::string_view script, const std::filesystem::path& directory) {
  std::istringstream in{std::string(script)};
  std::ostringstream out, err;
  ScriptRun run;
  run.status = runHeadlessScript(in, out, err, directory);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  run.errors = err.str();
  return run;
}

std::vector<std::string> block(const ScriptRun& run, std::string_view header, int n) {
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    if (run.lines[i] != header || n-- > 0) continue;
    if (i + 25 >= run.lines.size()) return {};  // cut short
    return {run.lines.begin() + static_cast<long>(i) + 1, run.lines.begin() + static_cast<long>(i) + 26};
  }
  return {};
}

std::vector<std::string> plainLines(const ScriptRun& run) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    if (run.lines[i] == "screen" || run.lines[i] == "attrs") {
      i += 25;
      continue;
    }
    out.push_back(run.lines[i]);
  }
  return out;
}

std::string paddedRow(std::string_view text) {
  // Counts code points, not bytes, so that glyphs beyond ASCII pad right.
  std::size_t glyphs = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++glyphs;
  return std::string(text) + std::string(glyphs < 80 ? 80 - glyphs : 0, ' ');
}

}  // namespace kalbosh::testing
