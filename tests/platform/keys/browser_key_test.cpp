// The browser page's key presses, as KeyboardEvent reports them, reach the program as the keys
// a PC keyboard gives for the same presses.

#include "platform/keys/browser_key.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/pc_key_print.h"

namespace kalbosh {
namespace {

// One browser press and the key expected of it. An empty pc means the press gives the program no
// key, which differs from PcKey::noCode(), a key that arrives without a code.
struct Press {
  const char* what;
  // Filled below in the order key, code, Shift, Ctrl, Alt; flags left out stand for modifiers not
  // held.
  BrowserKey key;
  std::optional<PcKey> pc;
};

// Takes an int and narrows it to a byte, so ch('a') is character code 97 and ch(1) is Ctrl+A.
PcKey ch(int c) { return PcKey::character(static_cast<std::uint8_t>(c)); }
PcKey ext(int s) { return PcKey::extended(static_cast<std::uint8_t>(s)); }

TEST(BrowserKey, PressesGiveThePcKeysOfTheSamePresses) {
  // Ctrl+F10 is written as ctrlF1 + 9 because F10 lies nine keys after F1. In the ø row key and
  // code disagree on purpose, so it passes only when Alt goes by KeyO.
  const Press presses[] = {
      {"a letter", {"a", "KeyA"}, ch('a')},
      {"a capital", {"A", "KeyA", true}, ch('A')},
      {"Ctrl and a letter", {"a", "KeyA", false, true}, ch(1)},
      {"Alt takes the letter from the key's place, whatever the layout types",
       {"ø", "KeyO", false, false, true},
       ext(scan::altLetter('O'))},
      {"Alt and a digit", {"1", "Digit1", false, false, true}, ext(scan::alt1)},
      {"F1", {"F1", "F1"}, ext(scan::f1)},
      {"Ctrl+F10", {"F10", "F10", false, true}, ext(scan::ctrlF1 + 9)},
      {"Shift+F12", {"F12", "F12", true}, ext(scan::shiftF12)},
      {"Alt+F11", {"F11", "F11", false, false, true}, ext(scan::altF11)},
      {"Shift+Tab", {"Tab", "Tab", true}, ext(scan::shiftTab)},
      {"Ctrl+Left", {"ArrowLeft", "ArrowLeft", false, true}, ext(scan::ctrlLeft)},
      {"Ctrl+Up gives no code", {"ArrowUp", "ArrowUp", false, true}, PcKey::noCode()},
      {"Alt+Esc gives no code", {"Escape", "Escape", false, false, true}, PcKey::noCode()},
      {"Enter", {"Enter", "Enter"}, ch(13)},
      {"Space", {" ", "Space"}, ch(32)},
      {"Ctrl+Pause is Ctrl-Break", {"Pause", "Pause", false, true}, PcKey::ctrlBreak()},
      {"a character of code page 437 beyond ASCII", {"é", "Quote"}, ch(0x82)},
      {"a character the PC cannot type", {"€", "KeyE"}, std::nullopt},
      {"a modifier alone", {"Shift", "ShiftLeft", true}, std::nullopt},
      {"a lock", {"CapsLock", "CapsLock"}, std::nullopt},
  };
  // Comparing optionals checks both the key and whether there is one.
  for (const Press& p : presses) EXPECT_EQ(pcKeyFromBrowser(p.key), p.pc) << p.what;
}

}  // namespace
}  // namespace kalbosh
