#pragma once
// Running headless scripts that reach the ending screens, and reading what they print.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "platform/headless/headless_runner.h"
#include "tests/support/game_pictures.h"
#include "tests/support/picture_folder.h"

namespace kalbosh::testing {

// The generator's step, from its definition, for checking random colours.
inline std::uint32_t nextRandomState(std::uint32_t s) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 16598013u + 12820163u) % (1u << 24));
}
// floor(state / 2^24 x 7), exactly.
inline int sevenths(std::uint32_t s) { return static_cast<int>((static_cast<std::uint64_t>(s) * 7) >> 24); }

// At a held clock of 12:00:00.50 the reseed puts 58F5 hex into bits 8 to 23 of the generator
// and keeps its low byte. The first game after start-up (low byte 0) draws 13418435 / 2^24,
// which picks word 413, SHIRT; the state is then CCBFC3 hex. A second game keeps the low byte
// C3, draws B7897A hex and picks word 370, PRIOR.
inline constexpr const char* kFirstSecret = "SHIRT";
inline constexpr std::uint32_t kStateAfterFirstChoice = 0xCCBFC3;
inline constexpr const char* kSecondSecret = "PRIOR";
inline constexpr std::uint32_t kStateAfterSecondChoice = 0xB7897A;

inline const auto& kPictureNames = kalbosh::testing::kGamePictures;

// The eight pictures: the project's own where they have been built, else stand-ins whose every
// cell tells the picture and the row it comes from.
class EndingPictures : public PictureFolder {
 public:
  EndingPictures() {
    const std::filesystem::path built = KALBOSH_PICTURE_DIR;
    bool haveBuilt = true;
    for (const char* name : kPictureNames) haveBuilt = haveBuilt && std::filesystem::exists(built / name);
    for (int i = 0; i < 8; ++i) {
      if (haveBuilt) {
        std::filesystem::copy_file(built / kPictureNames[i], path() / kPictureNames[i]);
      } else {
        write(kPictureNames[i], makePage([i](int r, int) {
                return std::pair{static_cast<std::uint8_t>(128 + r), static_cast<std::uint8_t>(0x70 + i)};
              }));
      }
    }
  }
  // The page a picture file leaves on a page of zeros.
  PageBytes page(const std::string& name) const {
    std::ifstream in(path() / name, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    PageBytes p{};
    if (bytes.size() < 7) return p;
    std::size_t target = (bytes[1] | bytes[2] << 8) * 16u + (bytes[3] | bytes[4] << 8) - 0xB8000u;
    std::size_t length = bytes[5] | bytes[6] << 8;
    for (std::size_t i = 0; i < length && 7 + i < bytes.size(); ++i)
      if (target + i < p.size()) p[target + i] = bytes[7 + i];
    return p;
  }
};

struct ToneEvent {
  bool stop = false;
  std::uint64_t tick = 0;
  int length = 0;
  int divisor = 0;
  int section = 0;  // lines of other output before it: tone lines of one `tones` share it
};

// What a script printed, taken apart.
struct Transcript {
  int status = 0;
  std::string err;
  std::vector<std::vector<std::u32string>> screens;  // 25 rows of 80 glyphs each
  std::vector<std::vector<std::string>> attrs;       // 25 rows of 160 hex digits each
  std::vector<std::array<int, 16>> palettes;
  std::vector<ToneEvent> tones;  // every tone and stop line, in order
  // The lines printed by the last `tones` that printed any.
  std::vector<ToneEvent> lastTones() const {
    std::vector<ToneEvent> out;
    for (const auto& e : tones)
      if (e.section == tones.back().section) out.push_back(e);
    return out;
  }
  bool ended = false;
  bool running = false;
};

inline std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// How the screen shows a text of code page 437.
inline std::u32string glyphs(std::string_view cp437) {
  std::u32string out;
  for (char c : cp437) out += cp437Glyph(static_cast<std::uint8_t>(c));
  return out;
}

inline Transcript runScript(const std::string& script, const std::filesystem::path& dir) {
  std::istringstream in(script);
  std::ostringstream out, err;
  Transcript t;
  t.status = runHeadlessScript(in, out, err, dir);
  t.err = err.str();
  std::istringstream lines(out.str());
  std::string line;
  int section = 0;
  while (std::getline(lines, line)) {
    bool tone = line.rfind("tone ", 0) == 0 || line.rfind("stop ", 0) == 0;
    if (!tone) ++section;
    if (line == "screen") {
      auto& rows = t.screens.emplace_back();
      for (int r = 0; r < 25 && std::getline(lines, line); ++r) rows.push_back(decodeUtf8(line));
    } else if (line == "attrs") {
      auto& rows = t.attrs.emplace_back();
      for (int r = 0; r < 25 && std::getline(lines, line); ++r) rows.push_back(line);
    } else if (line.rfind("palette", 0) == 0) {
      std::istringstream fields(line.substr(7));
      auto& p = t.palettes.emplace_back();
      for (int& c : p) fields >> c;
    } else if (line.rfind("tone ", 0) == 0) {
      std::istringstream fields(line.substr(5));
      ToneEvent e;
      fields >> e.tick >> e.length >> e.divisor;
      e.section = section;
      t.tones.push_back(e);
    } else if (line.rfind("stop ", 0) == 0) {
      ToneEvent e;
      e.stop = true;
      e.tick = std::stoull(line.substr(5));
      e.section = section;
      t.tones.push_back(e);
    } else if (line == "ended") {
      t.ended = true;
    } else if (line == "running") {
      t.running = true;
    }
  }
  return t;
}

// Glyphs of row `row` (1-based) from column `column`, `count` of them.
inline std::u32string cells(const std::vector<std::u32string>& screen, int row, int column, int count) {
  return screen.at(static_cast<std::size_t>(row - 1))
      .substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
}

inline int attribute(const std::vector<std::string>& attrs, int row, int column) {
  return std::stoi(
      attrs.at(static_cast<std::size_t>(row - 1)).substr(static_cast<std::size_t>((column - 1) * 2), 2),
      nullptr, 16);
}

inline std::uint8_t pageChar(const PageBytes& p, int row, int column) {
  return p[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
inline std::uint8_t pageAttr(const PageBytes& p, int row, int column) {
  return p[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

inline int divisorOf(int hz) { return 1193180 / hz; }

// Script lines that play the first game up to its guess field: the title, then Enter.
inline std::string toFirstGuess() { return "clock 12:00:00.50\nidle\nkey Enter\nidle\n"; }

// Six wrong guesses, each waited out until the program asks for the next one.
inline std::string sixWrongGuesses() {
  std::string s;
  for (int i = 0; i < 6; ++i) s += "type qqqqq\nkey Enter\n" + std::string(i < 5 ? "idle\n" : "");
  return s;
}

}  // namespace kalbosh::testing
