// Every key name of a script and the PC key it stands for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/script.h"

namespace kalbosh {
namespace {

// Holds the expected meaning of the script's key names and checks the parser against it. allNames
// builds the table, partly by hand and partly by loops where codes run in sequence, and the first
// test looks up each entry with keyFromName. The other tests cover names that must be refused and
// the way parseScript turns `type` and `key` lines into lists of keys.
struct Named {
  std::string name;
  PcKey key;
};

std::vector<Named> allNames() {
  std::vector<Named> t = {
      {"a", PcKey::character('a')},        {"Q", PcKey::character('Q')},
      {"7", PcKey::character('7')},        {";", PcKey::character(';')},
      {"~", PcKey::character('~')},        {"!", PcKey::character('!')},
      {"Enter", PcKey::character(13)},     {"Esc", PcKey::character(27)},
      {"Backspace", PcKey::character(8)},  {"Tab", PcKey::character(9)},
      {"Space", PcKey::character(32)},     {"Up", PcKey::extended(72)},
      {"Down", PcKey::extended(80)},       {"Left", PcKey::extended(75)},
      {"Right", PcKey::extended(77)},      {"Home", PcKey::extended(71)},
      {"End", PcKey::extended(79)},        {"PgUp", PcKey::extended(73)},
      {"PgDn", PcKey::extended(81)},       {"Ins", PcKey::extended(82)},
      {"Del", PcKey::extended(83)},        {"Shift+Tab", PcKey::extended(15)},
      {"F11", PcKey::extended(133)},       {"F12", PcKey::extended(134)},
      {"Shift+F11", PcKey::extended(135)}, {"Shift+F12", PcKey::extended(136)},
      {"Ctrl+F11", PcKey::extended(137)},  {"Ctrl+F12", PcKey::extended(138)},
      {"Alt+F11", PcKey::extended(139)},   {"Alt+F12", PcKey::extended(140)},
      {"CtrlBreak", PcKey::ctrlBreak()},   {"Code:1", PcKey::character(1)},
      {"Code:219", PcKey::character(219)}, {"Code:255", PcKey::character(255)},
      {"Code:35", PcKey::character('#')},
  };
  // Each modifier shifts F1 to F10 into a range of its own: F1 is 59, Shift+F1 84, Ctrl+F1 94 and
  // Alt+F1 104. F11 and F12 do not continue these ranges, so they are listed by hand above.
  for (int n = 1; n <= 10; ++n) {
    const std::string f = "F" + std::to_string(n);
    t.push_back({f, PcKey::extended(static_cast<std::uint8_t>(58 + n))});
    t.push_back({"Shift+" + f, PcKey::extended(static_cast<std::uint8_t>(83 + n))});
    t.push_back({"Ctrl+" + f, PcKey::extended(static_cast<std::uint8_t>(93 + n))});
    t.push_back({"Alt+" + f, PcKey::extended(static_cast<std::uint8_t>(103 + n))});
  }
  // Ctrl with a letter gives the letter's place in the alphabet, 1 to 26. Some equal named keys:
  // Ctrl+M is 13, the same PcKey as Enter.
  for (char c = 'A'; c <= 'Z'; ++c)
    t.push_back({std::string("Ctrl+") + c, PcKey::character(static_cast<std::uint8_t>(c - 'A' + 1))});
  // Scan codes of the letter keys, row by row of the keyboard.
  const struct {
    const char* letters;
    int firstScan;
  } rows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  // Codes run on within a row but jump between rows, so each row has its own start: Alt+P is 25,
  // Alt+A is 30 and Alt+M is 44 + 6 = 50.
  for (const auto& row : rows)
    for (int i = 0; row.letters[i]; ++i)
      t.push_back({std::string("Alt+") + row.letters[i],
                   PcKey::extended(static_cast<std::uint8_t>(row.firstScan + i))});
  for (int d = 1; d <= 9; ++d)
    t.push_back({"Alt+" + std::to_string(d), PcKey::extended(static_cast<std::uint8_t>(119 + d))});
  // Zero follows 9 here, as on the keyboard: Alt+1 is 120, Alt+9 is 128 and Alt+0 is 129.
  t.push_back({"Alt+0", PcKey::extended(129)});
  // These names are valid in a script but stand for keys without a code. That differs from an
  // unknown name, for which keyFromName returns no key.
  for (const char* none :
       {"Ctrl+Up", "Ctrl+Down", "Alt+Up", "Alt+Down", "Alt+Left", "Alt+Right", "Alt+Esc", "Alt+Backspace"})
    t.push_back({none, PcKey::noCode()});
  return t;
}

TEST(KeyNames, EveryNameGivesItsPcKey) {
  const auto table = allNames();
  // The terms are the hand-written entries, four sets of ten function keys, Ctrl letters, Alt
  // letters, Alt digits and keys without a code. A name added to the table must be added here too.
  EXPECT_EQ(table.size(), 35 + 40 + 26 + 26 + 10 + 8u);  // the whole list is in the table
  for (const auto& n : table) {
    const std::optional<PcKey> key = keyFromName(n.name);
    // The assertion stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(key) << n.name;
    EXPECT_EQ(key->kind, n.key.kind) << n.name;
    EXPECT_EQ(key->code, n.key.code) << n.name;
    EXPECT_EQ(key->scan, n.key.scan) << n.name;
  }
}

TEST(KeyNames, NamesOutsideTheListAreRefused) {
  for (const char* bad : {"", "F0", "F13", "Code:0", "Code:256", "Code:", "Code:x", "Ctrl+1", "Alt+F13",
                          "Enterr", "Shift+A", "é", "ab"})
    EXPECT_FALSE(keyFromName(bad)) << bad;
}

TEST(KeyNames, TypeSendsEveryCharacterAsTheKeyThatTypesIt) {
  std::vector<ScriptCommand> commands;
  ScriptError error{};
  ASSERT_TRUE(parseScript("type Hi there, 5!\n", commands, error)) << error.message;
  ASSERT_EQ(commands.size(), 1u);
  std::string typed;
  // The spaces and the comma belong to the text, so one command carries all twelve characters as
  // keys.
  for (const PcKey& k : commands[0].keys) {
    EXPECT_EQ(k.kind, PcKey::Kind::character);
    typed.push_back(static_cast<char>(k.code));
  }
  EXPECT_EQ(typed, "Hi there, 5!");
}

TEST(KeyNames, KeyLineKeepsTheOrderOfItsNames) {
  std::vector<ScriptCommand> commands;
  ScriptError error{};
  ASSERT_TRUE(parseScript("key F1 a Esc Code:200\n", commands, error)) << error.message;
  ASSERT_EQ(commands.size(), 1u);
  // One `key` line becomes one command with four keys; the size is asserted first because the
  // indexing below depends on it.
  ASSERT_EQ(commands[0].keys.size(), 4u);
  EXPECT_EQ(commands[0].keys[0], PcKey::extended(59));
  EXPECT_EQ(commands[0].keys[1], PcKey::character('a'));
  EXPECT_EQ(commands[0].keys[2], PcKey::character(27));
  EXPECT_EQ(commands[0].keys[3], PcKey::character(200));
}

}  // namespace
}  // namespace kalbosh
