// The window's key presses give the PC keys that the browser host gives for the same physical
// keys, layout and modifiers.

#include "hosts/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/keys/browser_key.h"
#include "platform/keys/pc_key_map.h"
#include "tests/support/pc_key_print.h"

namespace kalbosh {
namespace {

// Each row describes one physical key press twice, as SDL reports it and as a browser event, and
// the parameterized test requires both to end in the same list of PC keys. windowKeys sends the
// SDL half through an SdlKeyReader, key-down first and text second, then through pcKeyFor; the
// browser half goes through pcKeyFromBrowser. The expected PC keys are not spelled out: the
// browser mapping is the reference. A separate test at the end keeps one reader across two
// presses, to check what it carries from one call to the next.
struct SamePress {
  const char* what;
  // The key's physical place, whatever the layout puts there: the German row pairs SDL_SCANCODE_Y
  // with SDLK_z, just as its browser half pairs "KeyY" with "z".
  SDL_Scancode scancode;
  SDL_Keycode sym;    // what the layout has on the key, unshifted
  std::uint16_t mod;  // SDL's modifiers and locks
  // UTF-8, so one character may take several bytes, as "\xc3\xa9" does. Null means that no text
  // follows the key-down, and windowKeys then never calls the reader's text().
  const char* text;   // what SDL's text input then gives, if anything
  // The key's value and its place, then Shift, Ctrl and Alt in that order; rows leave off trailing
  // flags that are not held. Caps Lock has no flag here and shows only in the value, "A" without
  // Shift.
  BrowserKey browser;
};

std::vector<PcKey> windowKeys(const SamePress& p) {
  // A new reader for each press, so that no row depends on the rows run before it.
  SdlKeyReader reader;
  std::vector<PcKey> keys;
  auto take = [&](const KeyStroke& stroke) {
    // A stroke without a PC key adds nothing, so a press that the PC lacks ends as an empty list.
    if (auto key = pcKeyFor(stroke)) keys.push_back(*key);
  };
  // The key-down must come before the text, because it decides whether that text still counts. For
  // Alt+x the key-down gives the stroke and the "x" after it must add nothing; otherwise the list
  // would hold two keys against the browser's one.
  if (auto stroke = reader.keyDown(p.scancode, p.sym, p.mod)) take(*stroke);
  if (p.text)
    for (const KeyStroke& stroke : reader.text(p.text)) take(stroke);
  return keys;
}

class WindowKeys : public ::testing::TestWithParam<SamePress> {};

TEST_P(WindowKeys, GiveWhatTheBrowserGivesForTheSamePress) {
  const SamePress& p = GetParam();
  // Holds one key or none. An empty list is an expectation too: where the browser mapping gives no
  // key, the window must give none either.
  std::vector<PcKey> expected;
  if (auto key = pcKeyFromBrowser(p.browser)) expected.push_back(*key);
  EXPECT_EQ(windowKeys(p), expected) << p.what;
}

// The modifiers are the left-hand keys' bits alone; SDL's KMOD_SHIFT, KMOD_CTRL and KMOD_ALT would
// set both sides' bits at once.
constexpr std::uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL, kAlt = KMOD_LALT,
                        kNum = KMOD_NUM;

// A row's modifiers and text must fit together as SDL would send them. Keypad 7 has the same
// scancode and keycode in both its rows: with kNum and "7" it must match the browser's "7", with
// kNone and no text the browser's "Home".
INSTANTIATE_TEST_SUITE_P(
    Presses, WindowKeys,
    ::testing::Values(
        SamePress{"a", SDL_SCANCODE_A, SDLK_a, kNone, "a", {"a", "KeyA"}},
        SamePress{"Shift+a", SDL_SCANCODE_A, SDLK_a, kShift, "A", {"A", "KeyA", true}},
        SamePress{"a with Caps Lock", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "A", {"A", "KeyA"}},
        SamePress{"Ctrl+a", SDL_SCANCODE_A, SDLK_a, kCtrl, nullptr, {"a", "KeyA", false, true}},
        SamePress{"Alt+x, whose text X11 sends too",
                  SDL_SCANCODE_X,
                  SDLK_x,
                  kAlt,
                  "x",
                  {"x", "KeyX", false, false, true}},
        SamePress{
            "the key that types z on a German layout", SDL_SCANCODE_Y, SDLK_z, kNone, "z", {"z", "KeyY"}},
        SamePress{"Ctrl on that key: its place",
                  SDL_SCANCODE_Y,
                  SDLK_z,
                  kCtrl,
                  nullptr,
                  {"z", "KeyY", false, true}},
        SamePress{
            "a letter of code page 437", SDL_SCANCODE_2, SDLK_2, kNone, "\xc3\xa9", {"\xc3\xa9", "Digit2"}},
        SamePress{"a character the PC lacks",
                  SDL_SCANCODE_E,
                  SDLK_e,
                  kNone,
                  "\xe2\x82\xac",
                  {"\xe2\x82\xac", "KeyE"}},
        SamePress{"Shift+1 in the US layout", SDL_SCANCODE_1, SDLK_1, kShift, "!", {"!", "Digit1", true}},
        SamePress{
            "Ctrl+2, the PC's NUL", SDL_SCANCODE_2, SDLK_2, kCtrl, nullptr, {"2", "Digit2", false, true}},
        SamePress{"Alt+-", SDL_SCANCODE_MINUS, SDLK_MINUS, kAlt, "-", {"-", "Minus", false, false, true}},
        SamePress{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kNone, " ", {" ", "Space"}},
        SamePress{"Ctrl+Space", SDL_SCANCODE_SPACE, SDLK_SPACE, kCtrl, nullptr, {" ", "Space", false, true}},
        SamePress{"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kNone, nullptr, {"Enter", "Enter"}},
        SamePress{
            "Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, kCtrl, nullptr, {"Enter", "Enter", false, true}},
        SamePress{"the keypad's Enter",
                  SDL_SCANCODE_KP_ENTER,
                  SDLK_KP_ENTER,
                  kNum,
                  nullptr,
                  {"Enter", "NumpadEnter"}},
        SamePress{"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, kNone, nullptr, {"Escape", "Escape"}},
        SamePress{
            "Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, kNone, nullptr, {"Backspace", "Backspace"}},
        SamePress{"Ctrl+Backspace",
                  SDL_SCANCODE_BACKSPACE,
                  SDLK_BACKSPACE,
                  kCtrl,
                  nullptr,
                  {"Backspace", "Backspace", false, true}},
        SamePress{"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, kShift, nullptr, {"Tab", "Tab", true}},
        SamePress{"Up", SDL_SCANCODE_UP, SDLK_UP, kNone, nullptr, {"ArrowUp", "ArrowUp"}},
        SamePress{"Ctrl+Left",
                  SDL_SCANCODE_LEFT,
                  SDLK_LEFT,
                  kCtrl,
                  nullptr,
                  {"ArrowLeft", "ArrowLeft", false, true}},
        SamePress{"Ctrl+PgDn",
                  SDL_SCANCODE_PAGEDOWN,
                  SDLK_PAGEDOWN,
                  kCtrl,
                  nullptr,
                  {"PageDown", "PageDown", false, true}},
        SamePress{"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, nullptr, {"Delete", "Delete"}},
        SamePress{"F1", SDL_SCANCODE_F1, SDLK_F1, kNone, nullptr, {"F1", "F1"}},
        SamePress{"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, kShift, nullptr, {"F1", "F1", true}},
        SamePress{"Alt+F10", SDL_SCANCODE_F10, SDLK_F10, kAlt, nullptr, {"F10", "F10", false, false, true}},
        SamePress{"Ctrl+F12", SDL_SCANCODE_F12, SDLK_F12, kCtrl, nullptr, {"F12", "F12", false, true}},
        SamePress{"F13, which the PC lacks", SDL_SCANCODE_F13, SDLK_F13, kNone, nullptr, {"F13", "F13"}},
        SamePress{"keypad 7 with Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, kNum, "7", {"7", "Numpad7"}},
        SamePress{"keypad 7 without", SDL_SCANCODE_KP_7, SDLK_KP_7, kNone, nullptr, {"Home", "Numpad7"}},
        SamePress{"keypad 5 without", SDL_SCANCODE_KP_5, SDLK_KP_5, kNone, nullptr, {"Clear", "Numpad5"}},
        SamePress{"keypad . without",
                  SDL_SCANCODE_KP_PERIOD,
                  SDLK_KP_PERIOD,
                  kNone,
                  nullptr,
                  {"Delete", "NumpadDecimal"}},
        SamePress{"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, kNum, "+", {"+", "NumpadAdd"}},
        SamePress{"Ctrl+Pause, the PC's Ctrl-Break",
                  SDL_SCANCODE_PAUSE,
                  SDLK_PAUSE,
                  kCtrl,
                  nullptr,
                  {"Pause", "Pause", false, true}},
        SamePress{"Pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kNone, nullptr, {"Pause", "Pause"}},
        SamePress{
            "Shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, nullptr, {"Shift", "ShiftLeft", true}},
        SamePress{
            "Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, kNone, nullptr, {"CapsLock", "CapsLock"}},
        SamePress{"a dead key, then nothing typed",
                  SDL_SCANCODE_APOSTROPHE,
                  SDLK_QUOTE,
                  kNone,
                  nullptr,
                  {"Dead", "Quote"}}));

// Text that no key-down left to it is not typed twice: after Enter, a stray text is no key.
TEST(WindowKeyText, TextAfterAKeyThatGaveItsOwnStrokeIsNoKey) {
  // One reader for both presses, since the test is about what the first leaves behind for the
  // second.
  SdlKeyReader reader;
  // With Alt held, the key-down gives the stroke itself.
  ASSERT_TRUE(reader.keyDown(SDL_SCANCODE_X, SDLK_x, KMOD_LALT).has_value());
  // The text of that same press is already accounted for, so it gives no second stroke.
  EXPECT_TRUE(reader.text("x").empty());
  // Without a modifier the same key gives nothing yet: its character is left to the text that
  // follows.
  EXPECT_FALSE(reader.keyDown(SDL_SCANCODE_X, SDLK_x, KMOD_NONE).has_value());
  // The same "x" now counts exactly once, which shows that the earlier Alt press does not go on
  // silencing text.
  EXPECT_EQ(reader.text("x").size(), 1u);
}

}  // namespace
}  // namespace kalbosh
