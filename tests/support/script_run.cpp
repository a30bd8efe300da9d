/*
 * Runs a script through the headless runner in memory and sorts the printed lines into typed
 * lists. runScript captures both streams and hands them to parseScriptOutput, which splits the
 * output into lines before takeApart makes one pass over them. The raw lines are kept beside the
 * sorted results: block and plainLines read those, while cells and attribute pick values out of
 * one page.
 */
#include "tests/support/script_run.h"

#include <sstream>

#include "hosts/headless/headless_runner.h"

namespace kalbosh::testing {
namespace {

bool startsWith(const std::string& line, std::string_view prefix) { return line.rfind(prefix, 0) == 0; }

void takeApart(ScriptRun& run) {
  // Counts the lines so far that are not tone lines, a whole page as one because its rows are
  // skipped below. For tone, stop, running, tone the three tone lines get 0, 0 and 1.
  int section = 0;
  const auto& lines = run.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool tone = startsWith(line, "tone ") || startsWith(line, "stop ");
    if (!tone) ++section;
    if (line == "screen") {
      auto& rows = run.screens.emplace_back();
      // Advancing i here consumes the rows, so none of them is read as a line of its own. Output
      // cut short leaves fewer than 25.
      for (int r = 0; r < 25 && i + 1 < lines.size(); ++r) rows.push_back(decodeUtf8(lines[++i]));
    } else if (line == "attrs") {
      auto& rows = run.attrs.emplace_back();
      for (int r = 0; r < 25 && i + 1 < lines.size(); ++r) rows.push_back(lines[++i]);
    } else if (startsWith(line, "palette")) {
      std::istringstream fields(line.substr(7));
      auto& p = run.palettes.emplace_back();
      // The new array starts as zeros, so entries missing from a short line read as 0.
      for (int& c : p) fields >> c;
    } else if (startsWith(line, "cursor ")) {
      run.cursors.push_back(line.substr(7));
    } else if (startsWith(line, "tone ")) {
      std::istringstream fields(line.substr(5));
      ToneEvent e;
      fields >> e.tick >> e.length >> e.divisor;
      e.section = section;
      run.tones.push_back(e);
    } else if (startsWith(line, "stop ")) {
      ToneEvent e;
      e.stop = true;
      e.tick = std::stoull(line.substr(5));
      e.section = section;
      run.tones.push_back(e);
    } else if (line == "ended") {
      run.ended = true;
    } else if (line == "running") {
      run.running = true;
    }
  }
}

}  // namespace

std::vector<ToneEvent> ScriptRun::lastTones() const {
  std::vector<ToneEvent> out;
  if (tones.empty()) return out;
  for (const auto& e : tones)
    if (e.section == tones.back().section) out.push_back(e);
  return out;
}

std::vector<ToneEvent> ScriptRun::startedTones() const {
  std::vector<ToneEvent> out;
  for (const auto& e : tones)
    if (!e.stop) out.push_back(e);
  return out;
}

ScriptRun parseScriptOutput(int status, std::string_view out, std::string errors) {
  ScriptRun run;
  run.status = status;
  run.errors = std::move(errors);
  std::istringstream lines{std::string(out)};
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  takeApart(run);
  return run;
}

ScriptRun runScript(std::string_view script, const std::filesystem::path& directory) {
  std::istringstream in{std::string(script)};
  std::ostringstream out, err;
  const int status = runHeadlessScript(in, out, err, directory);
  return parseScriptOutput(status, out.str(), err.str());
}

std::vector<std::string> block(const ScriptRun& run, std::string_view header, int n) {
  for (std::size_t i = 0; i < run.lines.size(); ++i) {
    // The short circuit lets n drop only at a matching line: with n = 1 the first match is passed
    // over and the second taken.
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
      // Together with the loop's own step this lands just past the 25 rows.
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
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++glyphs;
  return std::string(text) + std::string(glyphs < 80 ? 80 - glyphs : 0, ' ');
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow, and the shift below keeps its
    // payload bits: 0xE2 has two, so its mask is 0x0F.
    const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += cp;
    i += extra + 1;
  }
  return out;
}

// A row outside the page throws from at(), while a count past the row's end is cut to what is
// left.
std::u32string cells(const std::vector<std::u32string>& screen, int row, int column, int count) {
  return screen.at(static_cast<std::size_t>(row - 1))
      .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
}

int attribute(const std::vector<std::string>& attrs, int row, int column) {
  // Two hex digits make a cell, so column 3 starts at offset 4, and "1F" there gives 31.
  return std::stoi(
      attrs.at(static_cast<std::size_t>(row - 1)).substr(static_cast<std::size_t>(column - 1) * 2, 2),
      nullptr, 16);
}

}  // namespace kalbosh::testing
