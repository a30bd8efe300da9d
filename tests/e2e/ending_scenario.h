#pragma once
// What the scripts that reach the ending screens share: their pictures, secret words and moves.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/page.h"
#include "tests/support/game_pictures.h"
#include "tests/support/picture_folder.h"
#include "tests/support/script_run.h"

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
    auto word = [&](std::size_t at) { return std::size_t{bytes[at]} | std::size_t{bytes[at + 1]} << 8; };
    const std::size_t target = word(1) * 16 + word(3) - 0xB8000u;
    const std::size_t length = word(5);
    for (std::size_t i = 0; i < length && 7 + i < bytes.size(); ++i)
      if (target + i < p.size()) p[target + i] = bytes[7 + i];
    return p;
  }
};

// How the screen shows a text of code page 437.
inline std::u32string glyphs(std::string_view cp437) {
  std::u32string out;
  for (char c : cp437) out += cp437Glyph(static_cast<std::uint8_t>(c));
  return out;
}

inline std::uint8_t pageChar(const PageBytes& p, int row, int column) { return p[cellOffset(row, column)]; }
inline std::uint8_t pageAttr(const PageBytes& p, int row, int column) {
  return p[cellOffset(row, column) + 1];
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
