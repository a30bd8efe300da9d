#pragma once
// Running headless scripts in-process and picking their output apart.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh::testing {

struct ScriptRun {
  int status = -1;
  std::vector<std::string> lines;  // stdout, one entry a line
  std::string errors;              // stderr
};

// Runs `script` with pictures read from `directory`.
ScriptRun runScript(std::string_view script, const std::filesystem::path& directory);

// The 25 rows that follow the n-th (from 0) line equal to `header` ("screen" or "attrs").
std::vector<std::string> block(const ScriptRun& run, std::string_view header, int n = 0);

// The lines that are neither a block header nor inside a screen/attrs block.
std::vector<std::string> plainLines(const ScriptRun& run);

// A row of 80 UTF-8 glyphs as the runner prints it: `text` padded with blanks.
std::string paddedRow(std::string_view text);

}  // namespace kalbosh::testing
