#pragma once
// Running headless scripts in-process, and taking apart what they print.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kalbosh::testing {

// A `tone` or `stop` line.
struct ToneEvent {
  bool stop = false;
  std::uint64_t tick = 0;
  int length = 0;
  int divisor = 0;
  int section = 0;  // lines of other output before it: tone lines of one `tones` share it
};

struct ScriptRun {
  int status = -1;
  std::vector<std::string> lines;  // stdout, one entry a line
  std::string errors;              // stderr

  // The same output taken apart, each kind in the order printed.
  std::vector<std::vector<std::u32string>> screens;  // 25 rows of 80 glyphs each
  std::vector<std::vector<std::string>> attrs;       // 25 rows of 160 hex digits each
  std::vector<std::array<int, 16>> palettes;
  std::vector<std::string> cursors;  // "ROW COLUMN"
  std::vector<ToneEvent> tones;      // every tone and stop line
  bool ended = false;
  bool running = false;

  // The lines printed by the last `tones` that printed any.
  std::vector<ToneEvent> lastTones() const;
  // The tones started, without the stops.
  std::vector<ToneEvent> startedTones() const;
};

// Runs `script` with pictures read from `directory`.
ScriptRun runScript(std::string_view script, const std::filesystem::path& directory);

// A run taken apart from the runner's standard output and error, as a run of the binary gives them.
ScriptRun parseScriptOutput(int status, std::string_view out, std::string errors = {});

// The 25 rows that follow the n-th (from 0) line equal to `header` ("screen" or "attrs").
std::vector<std::string> block(const ScriptRun& run, std::string_view header, int n = 0);

// The lines that are neither a block header nor inside a screen/attrs block.
std::vector<std::string> plainLines(const ScriptRun& run);

// A row of 80 UTF-8 glyphs as the runner prints it: `text` padded with blanks.
std::string paddedRow(std::string_view text);

// UTF-8 text as code points.
std::u32string decodeUtf8(std::string_view text);

// Glyphs of row `row` (1-based) from column `column`, `count` of them.
std::u32string cells(const std::vector<std::u32string>& screen, int row, int column, int count);

// The attribute byte of a cell (row and column 1-based) of an `attrs` page.
int attribute(const std::vector<std::string>& attrs, int row, int column);

}  // namespace kalbosh::testing
