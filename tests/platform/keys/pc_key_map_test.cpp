/*
 * Checks the map from a key stroke and its modifiers to the key a PC keyboard gives. Small
 * builders make the strokes and the expected results, and a parameterised table tries its keys
 * alone and under Shift, Ctrl and Alt in turn. Later tests combine modifiers, walk the alphabet
 * and sweep a wide range of inputs, odd ones included. Throughout, three results are kept apart: a
 * key with a code, a key without one, and no key at all.
 */
#include "platform/keys/pc_key_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bios_key.h"
#include "tests/support/pc_key_print.h"

namespace kalbosh {
namespace {

using testing::isBiosKey;
namespace mod = modifier;

// Returns an optional, so that it fits the table's columns beside nothing and compares directly
// with the result of pcKeyFor.
constexpr std::optional<PcKey> ch(int code) { return PcKey::character(static_cast<std::uint8_t>(code)); }
constexpr std::optional<PcKey> ext(int s) { return PcKey::extended(static_cast<std::uint8_t>(s)); }
// A press that counts as a key but carries no code, as Alt+Esc does. The optional holds a value,
// so it never equals nothing.
constexpr std::optional<PcKey> noCode = PcKey::noCode();
// No key at all, as for Shift pressed alone or a plain euro sign.
constexpr std::optional<PcKey> nothing = std::nullopt;

// The three builders fill the fields in the order name, character, function number, modifiers,
// with zero in those the kind of key doesn't use.
KeyStroke named(KeyName n, unsigned m = 0) { return {n, 0, 0, m}; }
KeyStroke character(char32_t c, unsigned m = 0) { return {KeyName::character, c, 0, m}; }
// The number counts from 1, so function(1) is F1.
KeyStroke function(int n, unsigned m = 0) { return {KeyName::function, 0, n, m}; }

// A key alone, with Shift, with Ctrl and with Alt.
struct Row {
  // Names the key in the test's output.
  const char* what;
  KeyStroke stroke;
  std::optional<PcKey> plain, shift, ctrl, alt;
};

// GoogleTest finds this by the argument's namespace and prints the parameter with it; without it a
// failing row would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.what; }

// Needs no state of its own: it only ties the Row parameter to the test.
class KeyWithEachModifier : public ::testing::TestWithParam<Row> {};

TEST_P(KeyWithEachModifier, GivesTheBiosCode) {
  const Row& r = GetParam();
  // The row is const, so the stroke is copied. Each step below assigns the modifiers rather than
  // adding to them, which keeps Shift out of the Ctrl check and both out of the Alt check. The
  // first check relies on the builders' default of no modifiers.
  KeyStroke k = r.stroke;
  EXPECT_EQ(pcKeyFor(k), r.plain) << "alone";
  k.modifiers = mod::shift;
  EXPECT_EQ(pcKeyFor(k), r.shift) << "Shift";
  k.modifiers = mod::ctrl;
  EXPECT_EQ(pcKeyFor(k), r.ctrl) << "Ctrl";
  k.modifiers = mod::alt;
  EXPECT_EQ(pcKeyFor(k), r.alt) << "Alt";
}

// Columns are alone, Shift, Ctrl, Alt. F1 to F10 count on from 59, 84, 94 and 104, so F5 is 63,
// 88, 98 and 108; F11 and F12 go in pairs from 133. Ctrl and a letter give its place in the
// alphabet: q is 17. Keys that share a Ctrl code agree: 2 and @ give extended 3, 6 and ^ give 30,
// - and _ give 31. Characters beyond ASCII expect their code page 437 number, é being 130. The
// euro has none there: nothing alone, yet a key without a code under Ctrl or Alt.
INSTANTIATE_TEST_SUITE_P(
    PcKeyboard, KeyWithEachModifier,
    ::testing::Values(Row{"Esc", named(KeyName::esc), ch(27), ch(27), ch(27), noCode},
                      Row{"Enter", named(KeyName::enter), ch(13), ch(13), ch(10), noCode},
                      Row{"Tab", named(KeyName::tab), ch(9), ext(15), noCode, noCode},
                      Row{"Backspace", named(KeyName::backspace), ch(8), ch(8), ch(127), noCode},
                      Row{"Up", named(KeyName::up), ext(72), ext(72), noCode, noCode},
                      Row{"Down", named(KeyName::down), ext(80), ext(80), noCode, noCode},
                      Row{"Left", named(KeyName::left), ext(75), ext(75), ext(115), noCode},
                      Row{"Right", named(KeyName::right), ext(77), ext(77), ext(116), noCode},
                      Row{"Home", named(KeyName::home), ext(71), ext(71), ext(119), noCode},
                      Row{"End", named(KeyName::end), ext(79), ext(79), ext(117), noCode},
                      Row{"PgUp", named(KeyName::pageUp), ext(73), ext(73), ext(132), noCode},
                      Row{"PgDn", named(KeyName::pageDown), ext(81), ext(81), ext(118), noCode},
                      Row{"Ins", named(KeyName::insert), ext(82), ext(82), noCode, noCode},
                      Row{"Del", named(KeyName::del), ext(83), ext(83), noCode, noCode},
                      Row{"keypad 5", named(KeyName::keypadCentre), noCode, noCode, noCode, noCode},
                      Row{"Pause", named(KeyName::pause), nothing, nothing, PcKey::ctrlBreak(), nothing},
                      Row{"Shift alone", named(KeyName::modifierOrMedia), nothing, nothing, nothing, nothing},
                      Row{"F1", function(1), ext(59), ext(84), ext(94), ext(104)},
                      Row{"F2", function(2), ext(60), ext(85), ext(95), ext(105)},
                      Row{"F5", function(5), ext(63), ext(88), ext(98), ext(108)},
                      Row{"F10", function(10), ext(68), ext(93), ext(103), ext(113)},
                      Row{"F11", function(11), ext(133), ext(135), ext(137), ext(139)},
                      Row{"F12", function(12), ext(134), ext(136), ext(138), ext(140)},
                      Row{"F13", function(13), noCode, noCode, noCode, noCode},
                      Row{"F24", function(24), noCode, noCode, noCode, noCode},
                      Row{"a", character('a'), ch('a'), ch('A'), ch(1), ext(30)},
                      Row{"A", character('A'), ch('A'), ch('A'), ch(1), ext(30)},
                      Row{"q", character('q'), ch('q'), ch('Q'), ch(17), ext(16)},
                      Row{"m", character('m'), ch('m'), ch('M'), ch(13), ext(50)},
                      Row{"z", character('z'), ch('z'), ch('Z'), ch(26), ext(44)},
                      Row{"1", character('1'), ch('1'), ch('1'), noCode, ext(120)},
                      Row{"2", character('2'), ch('2'), ch('2'), ext(3), ext(121)},
                      Row{"6", character('6'), ch('6'), ch('6'), ch(30), ext(125)},
                      Row{"9", character('9'), ch('9'), ch('9'), noCode, ext(128)},
                      Row{"0", character('0'), ch('0'), ch('0'), noCode, ext(129)},
                      Row{"-", character('-'), ch('-'), ch('-'), ch(31), ext(130)},
                      Row{"=", character('='), ch('='), ch('='), noCode, ext(131)},
                      Row{"space", character(' '), ch(' '), ch(' '), ch(' '), noCode},
                      Row{"@", character('@'), ch('@'), ch('@'), ext(3), noCode},
                      Row{"[", character('['), ch('['), ch('['), ch(27), noCode},
                      Row{"backslash", character('\\'), ch('\\'), ch('\\'), ch(28), noCode},
                      Row{"]", character(']'), ch(']'), ch(']'), ch(29), noCode},
                      Row{"^", character('^'), ch('^'), ch('^'), ch(30), noCode},
                      Row{"_", character('_'), ch('_'), ch('_'), ch(31), noCode},
                      Row{",", character(','), ch(','), ch(','), noCode, noCode},
                      Row{"/", character('/'), ch('/'), ch('/'), noCode, noCode},
                      Row{"~", character('~'), ch('~'), ch('~'), noCode, noCode},
                      Row{"e acute", character(U'\u00e9'), ch(130), ch(130), noCode, noCode},
                      Row{"E acute", character(U'\u00c9'), ch(144), ch(144), noCode, noCode},
                      Row{"pound", character(U'\u00a3'), ch(156), ch(156), noCode, noCode},
                      Row{"light shade", character(U'\u2591'), ch(176), ch(176), noCode, noCode},
                      Row{"euro", character(U'\u20ac'), nothing, nothing, noCode, noCode},
                      Row{"control character", character(1), nothing, nothing, noCode, noCode},
                      Row{"delete character", character(127), nothing, nothing, noCode, noCode}));

// Alt outranks Ctrl, Ctrl outranks Shift.
TEST(PcKeyMap, TheHigherModifierWins) {
  const unsigned ctrlShift = mod::ctrl | mod::shift, altCtrl = mod::alt | mod::ctrl,
                 all = mod::alt | mod::ctrl | mod::shift;
  // The expected codes are those of the winner's column in the table above: Ctrl+Shift+F1 is 94 as
  // with Ctrl alone, not Shift's 84.
  EXPECT_EQ(pcKeyFor(function(1, ctrlShift)), ext(94));
  EXPECT_EQ(pcKeyFor(function(1, altCtrl)), ext(104));
  EXPECT_EQ(pcKeyFor(function(12, all)), ext(140));
  EXPECT_EQ(pcKeyFor(function(11, mod::alt | mod::shift)), ext(139));
  EXPECT_EQ(pcKeyFor(character('a', ctrlShift)), ch(1));
  EXPECT_EQ(pcKeyFor(character('a', altCtrl)), ext(30));
  EXPECT_EQ(pcKeyFor(named(KeyName::left, ctrlShift)), ext(115));
  // The winner decides even when it has no code for the key: there is no falling back to Ctrl's
  // 115 here, nor to Shift+Tab's 15 in the next line.
  EXPECT_EQ(pcKeyFor(named(KeyName::left, altCtrl)), noCode);
  EXPECT_EQ(pcKeyFor(named(KeyName::tab, ctrlShift)), noCode);
  EXPECT_EQ(pcKeyFor(named(KeyName::enter, ctrlShift)), ch(10));
}

// Super, Meta or Hyper make any key one the PC has no code for; only Ctrl-Break stays itself.
TEST(PcKeyMap, AModifierThePcLacksLeavesNoCodeExceptForCtrlBreak) {
  EXPECT_EQ(pcKeyFor(character('a', mod::other)), noCode);
  // The euro alone gives nothing, but with such a modifier it counts as a key without a code.
  EXPECT_EQ(pcKeyFor(character(U'\u20ac', mod::other)), noCode);
  EXPECT_EQ(pcKeyFor(function(1, mod::other | mod::shift)), noCode);
  EXPECT_EQ(pcKeyFor(named(KeyName::enter, mod::other)), noCode);
  // Ctrl makes Pause into Ctrl-Break whatever else is held, even Alt, which outranks Ctrl on other
  // keys.
  EXPECT_EQ(pcKeyFor(named(KeyName::pause, mod::other | mod::ctrl)), PcKey::ctrlBreak());
  EXPECT_EQ(pcKeyFor(named(KeyName::pause, mod::alt | mod::ctrl)), PcKey::ctrlBreak());
  // Without Ctrl, Pause still gives no key, and neither does a modifier pressed by itself: the
  // extra modifier doesn't turn these into keys without a code.
  EXPECT_EQ(pcKeyFor(named(KeyName::pause, mod::other)), nothing);
  EXPECT_EQ(pcKeyFor(named(KeyName::modifierOrMedia, mod::other | mod::ctrl)), nothing);
}

TEST(PcKeyMap, EveryLetterWithCtrlAndWithAlt) {
  for (int i = 0; i < 26; ++i) {
    // Both cases are tried because only the plain press keeps the case. For i = 2, c and C give 99
    // and 67 alone, but both give 67 with Shift, 3 with Ctrl and the scan code of C with Alt.
    for (char32_t c : {char32_t('a' + i), char32_t('A' + i)}) {
      EXPECT_EQ(pcKeyFor(character(c)), ch(int(c)));
      EXPECT_EQ(pcKeyFor(character(c, mod::shift)), ch('A' + i));
      EXPECT_EQ(pcKeyFor(character(c, mod::ctrl)), ch(1 + i));
      EXPECT_EQ(pcKeyFor(character(c, mod::alt)), ext(scan::altLetter(char('A' + i))));
    }
  }
}

// Whatever a host hands it, the map gives only what the PC keyboard can give.
TEST(PcKeyMap, EveryStrokeGivesAPcKeyOrNothing) {
  // Ends at modifierOrMedia, so a name placed after it in the enumeration would not be swept.
  for (int name = 0; name <= int(KeyName::modifierOrMedia); ++name) {
    // Sixteen values run through every combination of the four lowest modifier bits.
    for (unsigned m = 0; m < 16; ++m) {
      // Starts at 0 and goes well past F24, so that numbers no function key has are tried too.
      for (int fn = 0; fn <= 40; ++fn) {
        const KeyStroke k{KeyName(name), 0, fn, m};
        // An empty result is allowed; only a key that is returned must be one the BIOS can give.
        if (auto key = pcKeyFor(k)) {
          EXPECT_TRUE(isBiosKey(*key)) << name << " F" << fn << " mods " << m;
        }
      }
      // The range takes in the euro and the shades and line-drawing characters. Characters go with
      // every name, not just KeyName::character, so a stray one beside a named key must do no
      // harm.
      for (char32_t c = 0; c < 0x2600; ++c) {
        if (auto key = pcKeyFor(KeyStroke{KeyName(name), c, 0, m})) {
          // ASSERT stops at the first bad key, since one fault could otherwise repeat over the
          // 9728 characters of each combination.
          ASSERT_TRUE(isBiosKey(*key)) << name << " U+" << std::hex << unsigned(c) << " mods " << m;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalbosh
