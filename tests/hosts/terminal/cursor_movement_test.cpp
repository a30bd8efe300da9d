// Whether TERM names a terminal that can move the cursor, read from terminfo entries made here.
#include "hosts/terminal/cursor_movement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;

void putWord(std::string& out, int value) {
  out += static_cast<char>(value & 255);
  out += static_cast<char>((value >> 8) & 255);
}

// A compiled terminfo entry as tic writes it: header, names, booleans, numbers, string offsets,
// string table. `cup` -1 leaves cursor addressing out; `strings` is how many string slots there are.
std::string entry(bool wideNumbers, int strings, bool withCup,
                  const std::string& names = "test|a test terminal") {
  const std::string table = std::string("\x1b[%i%p1%d;%p2%dH") + '\0';
  const int booleans = 1, numbers = 2;
  std::string out;
  putWord(out, wideNumbers ? 01036 : 0432);
  putWord(out, static_cast<int>(names.size() + 1));
  putWord(out, booleans);
  putWord(out, numbers);
  putWord(out, strings);
  putWord(out, static_cast<int>(table.size()));
  out += names;
  out += '\0';
  out += '\1';                         // auto_left_margin
  if (out.size() % 2) out += '\0';     // numbers start on an even byte
  for (int n = 0; n < numbers; ++n) {  // columns 80, init_tabs 8
    putWord(out, n == 0 ? 80 : 8);
    if (wideNumbers) putWord(out, 0);
  }
  for (int s = 0; s < strings; ++s) putWord(out, s == 10 && withCup ? 0 : -1);
  return out + table;
}

TEST(CursorMovement, CursorAddressingInCompiledEntries) {
  EXPECT_EQ(entryHasCursorAddress(entry(false, 30, true)), true);
  EXPECT_EQ(entryHasCursorAddress(entry(false, 30, false)), false);
  EXPECT_EQ(entryHasCursorAddress(entry(true, 30, true)), true) << "the 32-bit number format";
  EXPECT_EQ(entryHasCursorAddress(entry(true, 30, false)), false);
  EXPECT_EQ(entryHasCursorAddress(entry(false, 5, true)), false) << "too few strings to hold it";
  // Names of even length put the numbers one byte further on.
  EXPECT_EQ(entryHasCursorAddress(entry(false, 30, true, "ab")), true);
  EXPECT_FALSE(entryHasCursorAddress("not an entry at all"));
  EXPECT_FALSE(entryHasCursorAddress(entry(false, 30, true).substr(0, 40))) << "cut short";
}

TEST(CursorMovement, TermIsLookedUpInTheTerminfoFolders) {
  testing::TempDir dir;
  auto write = [&](const fs::path& sub, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir / sub);
    std::ofstream(dir / sub / name, std::ios::binary) << bytes;
  };
  write("t", "typewriter", entry(false, 30, false));
  write("s", "screenful", entry(false, 30, true));
  write("68", "hexfolder", entry(false, 30, false));  // macOS spells the folder in hex
  const std::vector<std::string> folders = {(dir / "none").string(), dir.path().string()};

  std::string missing;
  ASSERT_FALSE(cursorCanMove("typewriter", folders, missing));
  EXPECT_NE(missing.find("TERM is typewriter"), std::string::npos) << missing;
  EXPECT_EQ(missing.find('\n'), std::string::npos);
  std::string reason;
  EXPECT_TRUE(cursorCanMove("screenful", folders, reason));
  EXPECT_FALSE(cursorCanMove("hexfolder", folders, reason));
  // Unknown here is no proof of anything: an ssh session's TERM often has no entry on this side.
  EXPECT_TRUE(cursorCanMove("nowhere-256color", folders, reason));
  EXPECT_TRUE(cursorCanMove("", folders, reason));
  EXPECT_TRUE(cursorCanMove("../t/typewriter", folders, reason)) << "no path in TERM is followed";
  // dumb needs no entry to be known.
  EXPECT_FALSE(cursorCanMove("dumb", {}, reason));
}

// The entries tic compiled for this system (Debian's ncurses-base): the dumb terminal has no
// cursor addressing, the Linux console and xterm have it.
TEST(CursorMovement, EntriesOfThisSystem) {
  auto systemEntry = [](const std::string& name) {
    for (const std::string& folder : terminfoFolders()) {
      std::ifstream in(std::string(folder).append("/").append(name.substr(0, 1)).append("/").append(name),
                       std::ios::binary);
      if (!in) continue;
      std::ostringstream entry;
      entry << in.rdbuf();
      return entry.str();
    }
    return std::string();
  };
  const std::string dumb = systemEntry("dumb"), linux = systemEntry("linux"), xterm = systemEntry("xterm");
  ASSERT_FALSE(dumb.empty() || linux.empty() || xterm.empty()) << "ncurses-base is part of every Debian";
  EXPECT_EQ(entryHasCursorAddress(dumb), false);
  EXPECT_EQ(entryHasCursorAddress(linux), true);
  EXPECT_EQ(entryHasCursorAddress(xterm), true);
}

}  // namespace
}  // namespace kalbosh
