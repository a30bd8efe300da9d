/*
 * Looks up the code a PC keyboard gives for a key stroke. pcKeyFor settles the special cases
 * first, reduces the modifiers to one column, and then reads a table row or, for typed characters,
 * lets characterKey compute the code. Two kinds of empty answer must be kept apart: `no` is a key
 * that was pressed but has no code, std::nullopt means that the PC gets no key. The tables are
 * constant, so the answer depends on the stroke alone.
 */
#include "platform/keys/pc_key_map.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"

namespace kalbosh {
namespace {

// What a key gives on its own, with Shift, with Ctrl and with Alt, in that order.
using Row = std::array<PcKey, 4>;
// These values index a Row, so their order must stay that of the row's entries.
enum Column : std::size_t { plain, withShift, withCtrl, withAlt };

Column columnOf(unsigned modifiers) {
  if (modifiers & modifier::alt) return withAlt;
  if (modifiers & modifier::ctrl) return withCtrl;
  if (modifiers & modifier::shift) return withShift;
  return plain;
}

constexpr PcKey ch(std::uint8_t c) { return PcKey::character(c); }
constexpr PcKey ext(std::uint8_t s) { return PcKey::extended(s); }
constexpr PcKey no = PcKey::noCode();

struct NamedRow {
  KeyName name;
  Row keys;
};

// Has a row for every KeyName but character, function, pause and modifierOrMedia, which pcKeyFor
// handles before it searches here.
constexpr NamedRow kNamedKeys[] = {
    {KeyName::esc, {ch(27), ch(27), ch(27), no}},
    {KeyName::enter, {ch(13), ch(13), ch(10), no}},
    {KeyName::tab, {ch(9), ext(scan::shiftTab), no, no}},
    {KeyName::backspace, {ch(8), ch(8), ch(127), no}},
    {KeyName::up, {ext(scan::up), ext(scan::up), no, no}},
    {KeyName::down, {ext(scan::down), ext(scan::down), no, no}},
    {KeyName::left, {ext(scan::left), ext(scan::left), ext(scan::ctrlLeft), no}},
    {KeyName::right, {ext(scan::right), ext(scan::right), ext(scan::ctrlRight), no}},
    {KeyName::home, {ext(scan::home), ext(scan::home), ext(scan::ctrlHome), no}},
    {KeyName::end, {ext(scan::end), ext(scan::end), ext(scan::ctrlEnd), no}},
    {KeyName::pageUp, {ext(scan::pageUp), ext(scan::pageUp), ext(scan::ctrlPageUp), no}},
    {KeyName::pageDown, {ext(scan::pageDown), ext(scan::pageDown), ext(scan::ctrlPageDown), no}},
    {KeyName::insert, {ext(scan::insert), ext(scan::insert), no, no}},
    {KeyName::del, {ext(scan::del), ext(scan::del), no, no}},
    {KeyName::keypadCentre, {no, no, no, no}},
};

// F1 to F12.
constexpr std::array<Row, 12> kFunctionKeys = [] {
  std::array<Row, 12> rows{};
  // In each column the codes of F1 to F10 follow one another, so i = 4 gives F5; F11 and F12 have
  // codes of their own and are filled in below.
  for (std::uint8_t i = 0; i < 10; ++i)
    rows[i] = {ext(scan::f1 + i), ext(scan::shiftF1 + i), ext(scan::ctrlF1 + i), ext(scan::altF1 + i)};
  rows[10] = {ext(scan::f11), ext(scan::shiftF11), ext(scan::ctrlF11), ext(scan::altF11)};
  rows[11] = {ext(scan::f12), ext(scan::shiftF12), ext(scan::ctrlF12), ext(scan::altF12)};
  return rows;
}();

// With Alt, the top row's keys have codes in a row from Alt+1.
constexpr std::string_view kAltTopRow = "1234567890-=";

// With Ctrl, the signs that have a code; the others have none. Ctrl+2 is the PC's NUL.
struct CtrlSign {
  char sign;
  PcKey key;
};
// '2' and '@', '6' and '^', '-' and '_' come in pairs with one code: a stroke holds the character
// with Shift applied, and Ctrl must give the same either way.
constexpr CtrlSign kCtrlSigns[] = {
    {'@', ext(3)}, {'2', ext(3)}, {' ', ch(' ')}, {'[', ch(27)}, {'\\', ch(28)},
    {']', ch(29)}, {'^', ch(30)}, {'6', ch(30)},  {'_', ch(31)}, {'-', ch(31)},
};

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Call it with letters only: the cast to char would cut a larger code point short.
char upper(char32_t c) { return static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c); }

std::optional<PcKey> characterKey(char32_t c, Column column) {
  switch (column) {
    case withAlt: {
      if (isLetter(c)) return ext(scan::altLetter(upper(c)));
      // The range test must come before the cast, or U+0131 would be cut to 0x31 and found as '1'.
      // The position is the distance from Alt+1: '0' is at 9, '=' at 11.
      const std::size_t at = c < 128 ? kAltTopRow.find(static_cast<char>(c)) : std::string_view::npos;
      if (at == std::string_view::npos) return no;
      return ext(static_cast<std::uint8_t>(scan::alt1 + at));
    }
    case withCtrl: {
      // Either case gives the same control code: 'c' and 'C' both give 3.
      if (isLetter(c)) return ch(static_cast<std::uint8_t>(upper(c) - 'A' + 1));
      const auto sign = std::find_if(std::begin(kCtrlSigns), std::end(kCtrlSigns),
                                     [c](const CtrlSign& s) { return char32_t(s.sign) == c; });
      return sign == std::end(kCtrlSigns) ? no : sign->key;
    }
    case withShift:
      // Covers a host that gives the letter in lower case with Shift held; signs are taken as
      // already shifted.
      if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
      break;
    case plain:
      break;
  }
  if (c >= ' ' && c < 127) return ch(static_cast<std::uint8_t>(c));
  // What is left below 128 is a control character or 127, which no key types as a character.
  if (c < 128) return std::nullopt;
  if (auto code = cp437FromCodePoint(c)) return ch(*code);
  return std::nullopt;  // no glyph of the PC's character set
}

}  // namespace

std::optional<PcKey> pcKeyFor(const KeyStroke& k) {
  if (k.name == KeyName::modifierOrMedia) return std::nullopt;
  // Ctrl-Break is the BIOS's own, whatever else is held.
  if (k.name == KeyName::pause)
    return k.modifiers & modifier::ctrl ? std::optional(PcKey::ctrlBreak()) : std::nullopt;
  // columnOf does not look at this bit, so without the test Super+A would come out as a plain 'a'.
  if (k.modifiers & modifier::other) return no;
  const Column column = columnOf(k.modifiers);
  if (k.name == KeyName::character) return characterKey(k.ch, column);
  if (k.name == KeyName::function)
    return k.fn >= 1 && k.fn <= 12 ? kFunctionKeys[static_cast<std::size_t>(k.fn - 1)][column] : no;
  for (const NamedRow& row : kNamedKeys)
    if (row.name == k.name) return row.keys[column];
  return no;
}

}  // namespace kalbosh
