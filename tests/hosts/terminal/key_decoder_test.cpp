/*
 * Feeds a KeyParser terminal bytes at invented times and compares the PC keys it appends. One
 * table of real sequences drives the parameterised tests, which decode each entry whole, cut into
 * pieces and byte by byte, and it also supplies material for the random streams at the end. The
 * parser holds unfinished bytes in pending between calls, decodeDeadline tells when they expire,
 * and decodeTimeout settles them, so within a test the times passed must not go backwards. Replies
 * to terminal queries go to a separate list if the caller gives one.
 */
#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/bios_key.h"
#include "tests/support/pc_key_print.h"
#include "tests/support/terminal_bytes_print.h"

namespace kalbosh {
namespace {

using testing::isBiosKey;

// A macro, so that it joins with the literal beside it. It also ends the hex escape: written as
// one literal, the Esc followed by an a or a 1 would be read as a longer hex number.
#define ESC "\x1b"

using Keys = std::vector<PcKey>;

// Takes an int so that the table can use letters and PC character codes alike: ch('A'), or ch(130)
// for é.
constexpr PcKey ch(int code) { return PcKey::character(static_cast<std::uint8_t>(code)); }
// Keys without a character are given by their extended code, such as 59 for F1.
constexpr PcKey ext(int s) { return PcKey::extended(static_cast<std::uint8_t>(s)); }
// A key that was recognised but has no code on the PC. This differs from an empty list, which says
// that the bytes were no key press at all, such as a mouse report or a key release.
constexpr PcKey noCode = PcKey::noCode();

// Must stay beyond both kEscapeTimeoutMs and kSequenceTimeoutMs, counted from the last time at
// which a test feeds bytes.
constexpr std::uint64_t kLater = 1'000'000;  // long after any timeout

// Feeds the bytes as one read and lets every timeout pass.
Keys decodeAll(const std::string& bytes, bool kitty = false) {
  KeyParser d;
  d.kittyProtocol = kitty;
  Keys keys;
  decodeBytes(d, bytes, 0, keys);
  // Without this a lone Esc, or an introducer such as Esc O, would still be waiting in pending and
  // its key would be missing from the result.
  decodeTimeout(d, kLater, keys);
  return keys;
}

// The terminal is only a label for failure messages; the decoder is never told which one it is.
// The same bytes must therefore mean the same keys in every row.
struct Case {
  const char* terminal;
  std::string bytes;
  Keys keys;
};

// GoogleTest prints a failing parameter through this. The bytes go through printTerminalBytes and
// not straight to the stream, where an Esc sequence would act on the developer's own terminal.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  os << c.terminal << " \"";
  return testing::printTerminalBytes(os, c.bytes) << '"';
}

// The modifier in a sequence is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Super or Meta 8, Num
// Lock 128. So 6 is Ctrl+Shift, 7 is Ctrl+Alt, and 133 is 1 + 4 + 128, Ctrl with Num Lock on. The
// table is built at the first call and not changed after, which lets a later test keep pointers
// into it. Its size and order also steer the random streams, so a new row changes what the fixed
// seeds produce.
const std::vector<Case>& realSequences() {
  static const std::vector<Case> cases = {
      // xterm, in both cursor key modes
      {"xterm", ESC "[A", {ext(scan::up)}},
      {"xterm", ESC "[B", {ext(scan::down)}},
      {"xterm", ESC "[C", {ext(scan::right)}},
      {"xterm", ESC "[D", {ext(scan::left)}},
      {"xterm", ESC "OA", {ext(scan::up)}},
      {"xterm", ESC "OD", {ext(scan::left)}},
      {"xterm", ESC "[H", {ext(scan::home)}},
      {"xterm", ESC "[F", {ext(scan::end)}},
      {"xterm", ESC "OH", {ext(scan::home)}},
      {"xterm", ESC "OF", {ext(scan::end)}},
      {"xterm", ESC "[2~", {ext(scan::insert)}},
      {"xterm", ESC "[3~", {ext(scan::del)}},
      {"xterm", ESC "[5~", {ext(scan::pageUp)}},
      {"xterm", ESC "[6~", {ext(scan::pageDown)}},
      {"xterm", ESC "OP", {ext(59)}},
      {"xterm", ESC "OQ", {ext(60)}},
      {"xterm", ESC "OR", {ext(61)}},
      {"xterm", ESC "OS", {ext(62)}},
      {"xterm", ESC "[15~", {ext(63)}},
      {"xterm", ESC "[17~", {ext(64)}},
      {"xterm", ESC "[18~", {ext(65)}},
      {"xterm", ESC "[19~", {ext(66)}},
      {"xterm", ESC "[20~", {ext(67)}},
      {"xterm", ESC "[21~", {ext(68)}},
      {"xterm", ESC "[23~", {ext(133)}},
      {"xterm", ESC "[24~", {ext(134)}},
      {"xterm", ESC "[1;2P", {ext(84)}},
      {"xterm", ESC "[1;2R", {ext(86)}},
      {"xterm", ESC "[1;2S", {ext(87)}},
      {"xterm", ESC "[15;2~", {ext(88)}},
      {"xterm", ESC "[21;2~", {ext(93)}},
      {"xterm", ESC "[23;2~", {ext(135)}},
      {"xterm", ESC "[24;2~", {ext(136)}},
      {"xterm", ESC "[1;5P", {ext(94)}},
      {"xterm", ESC "[1;5R", {ext(96)}},
      {"xterm", ESC "[21;5~", {ext(103)}},
      {"xterm", ESC "[23;5~", {ext(137)}},
      {"xterm", ESC "[24;5~", {ext(138)}},
      {"xterm", ESC "[1;3P", {ext(104)}},
      {"xterm", ESC "[21;3~", {ext(113)}},
      {"xterm", ESC "[23;3~", {ext(139)}},
      {"xterm", ESC "[24;3~", {ext(140)}},
      {"xterm", ESC "[1;6P", {ext(94)}},   // Ctrl+Shift+F1: Ctrl wins over Shift
      {"xterm", ESC "[1;7P", {ext(104)}},  // Ctrl+Alt+F1: Alt wins
      {"xterm", ESC "[1;9P", {noCode}},    // Meta+F1
      {"xterm", ESC "[1;5D", {ext(115)}},
      {"xterm", ESC "[1;5C", {ext(116)}},
      {"xterm", ESC "[1;5F", {ext(117)}},
      {"xterm", ESC "[6;5~", {ext(118)}},
      {"xterm", ESC "[1;5H", {ext(119)}},
      {"xterm", ESC "[5;5~", {ext(132)}},
      {"xterm", ESC "[1;6D", {ext(115)}},
      {"xterm", ESC "[1;5A", {noCode}},
      {"xterm", ESC "[1;5B", {noCode}},
      {"xterm", ESC "[1;3A", {noCode}},
      {"xterm", ESC "[1;3D", {noCode}},
      {"xterm", ESC "[2;5~", {noCode}},
      {"xterm", ESC "[1;2A", {ext(scan::up)}},
      {"xterm", ESC "[1;2H", {ext(scan::home)}},
      {"xterm", ESC "[Z", {ext(scan::shiftTab)}},
      {"xterm", ESC "a", {ext(30)}},
      {"xterm", ESC "z", {ext(44)}},
      {"xterm", ESC "Q", {ext(16)}},
      {"xterm", ESC "1", {ext(120)}},
      {"xterm", ESC "9", {ext(128)}},
      {"xterm", ESC "0", {ext(129)}},
      {"xterm", ESC "-", {ext(130)}},
      {"xterm", ESC "=", {ext(131)}},
      {"xterm", ESC ",", {noCode}},
      {"xterm", ESC "\x7f", {noCode}},  // Alt+Backspace
      {"xterm", ESC ESC, {noCode}},     // Alt+Esc
      {"xterm", ESC "\r", {noCode}},    // Alt+Enter
      {"xterm", ESC, {ch(27)}},
      {"xterm", "\x7f", {ch(8)}},
      {"xterm", "\x08", {ch(8)}},
      {"xterm", "\r", {ch(13)}},
      {"xterm", "\n", {ch(13)}},
      {"xterm", "\t", {ch(9)}},
      {"xterm", "\x01", {ch(1)}},
      {"xterm", "\x03", {ch(3)}},
      {"xterm", "\x1a", {ch(26)}},
      {"xterm", "\x1c", {ch(28)}},
      {"xterm", "A~ 5", {ch('A'), ch('~'), ch(' '), ch('5')}},
      {"xterm", ESC "[27;5;9~", {noCode}},                                 // modifyOtherKeys: Ctrl+Tab
      {"xterm", ESC "[27;5;13~", {ch(10)}},                                // Ctrl+Enter
      {"xterm", ESC "[27;6;65~", {ch(1)}},                                 // Ctrl+Shift+A
      {"xterm", ESC "[I" ESC "[O", {}},                                    // focus in, focus out
      {"xterm", ESC "[<0;12;5M" ESC "[<0;12;5m", {}},                      // SGR mouse press and release
      {"xterm", ESC "[M !!", {}},                                          // X10 mouse
      {"xterm", ESC "[200~hi\r" ESC "[201~", {ch('h'), ch('i'), ch(13)}},  // bracketed paste

      // VTE (GNOME Terminal)
      {"VTE", ESC "OP", {ext(59)}},
      {"VTE", ESC "[1;2P", {ext(84)}},
      {"VTE", ESC "[1;5Q", {ext(95)}},
      {"VTE", ESC "[1;5F", {ext(117)}},
      {"VTE", ESC "[3;2~", {ext(scan::del)}},
      {"VTE", ESC "[E", {noCode}},     // the keypad's 5
      {"VTE", ESC "\x01", {ext(30)}},  // Ctrl+Alt+A: Alt wins
      {"VTE", ESC "x", {ext(45)}},

      // kitty: legacy keys and the kitty keyboard protocol
      {"kitty", ESC "[13~", {ext(61)}},
      {"kitty", ESC "[13;2~", {ext(86)}},
      {"kitty", ESC "[P", {ext(59)}},
      {"kitty", ESC "[27u", {ch(27)}},
      {"kitty", ESC "[27;3u", {noCode}},
      {"kitty", ESC "[97;3u", {ext(30)}},
      {"kitty", ESC "[97;4u", {ext(30)}},
      {"kitty", ESC "[97;5u", {ch(1)}},
      {"kitty", ESC "[97;6u", {ch(1)}},
      {"kitty", ESC "[105;5u", {ch(9)}},
      {"kitty", ESC "[109;5u", {ch(13)}},
      {"kitty", ESC "[49;3u", {ext(120)}},
      {"kitty", ESC "[48;3u", {ext(129)}},
      {"kitty", ESC "[97:65;2u", {ch('A')}},
      {"kitty", ESC "[13;3u", {noCode}},
      {"kitty", ESC "[9;2u", {ext(scan::shiftTab)}},
      {"kitty", ESC "[127;5u", {ch(127)}},
      {"kitty", ESC "[57414u", {ch(13)}},
      {"kitty", ESC "[57399u", {ch('0')}},
      {"kitty", ESC "[57417u", {ext(scan::left)}},
      {"kitty", ESC "[57423;5u", {ext(119)}},
      {"kitty", ESC "[57376u", {noCode}},  // F13
      {"kitty", ESC "[57441;2u", {}},      // Left Shift alone
      {"kitty", ESC "[57362;5u", {PcKey::ctrlBreak()}},
      {"kitty", ESC "[97;5:3u", {}},       // a release
      {"kitty", ESC "[97;5:2u", {ch(1)}},  // a repeat
      {"kitty", ESC "[1;5:3D", {}},
      {"kitty", ESC "[97;133u", {ch(1)}},  // Ctrl+A with Num Lock on
      {"kitty", ESC "[97;9u", {noCode}},   // Super+A
      {"kitty", ESC "[233u", {ch(130)}},   // é

      // foot
      {"foot", ESC "[1;2Q", {ext(85)}},
      {"foot", ESC "[1;5H", {ext(119)}},
      {"foot", ESC "[1;3C", {noCode}},
      {"foot", ESC "b", {ext(48)}},

      // Alacritty
      {"Alacritty", ESC "[15;2~", {ext(88)}},
      {"Alacritty", ESC "[3;5~", {noCode}},
      {"Alacritty", ESC "[1;2D", {ext(scan::left)}},

      // Windows Terminal
      {"Windows Terminal", std::string(1, '\0'), {ext(3)}},  // Ctrl+Space
      {"Windows Terminal", ESC "[1;3P", {ext(104)}},
      {"Windows Terminal", ESC "A", {ext(30)}},
      {"Windows Terminal", ESC "[6;5~", {ext(118)}},

      // tmux
      {"tmux", ESC "[1~", {ext(scan::home)}},
      {"tmux", ESC "[4~", {ext(scan::end)}},
      {"tmux", ESC "[27;5;105~", {ch(9)}},
      {"tmux", ESC "[1;5D", {ext(115)}},

      // the Linux console
      {"linux", ESC "[[A", {ext(59)}},
      {"linux", ESC "[[B", {ext(60)}},
      {"linux", ESC "[[C", {ext(61)}},
      {"linux", ESC "[[D", {ext(62)}},
      {"linux", ESC "[[E", {ext(63)}},
      {"linux", ESC "[17~", {ext(64)}},
      {"linux", ESC "[25~", {ext(84)}},
      {"linux", ESC "[26~", {ext(85)}},
      {"linux", ESC "[28~", {ext(86)}},
      {"linux", ESC "[29~", {ext(87)}},
      {"linux", ESC "[31~", {ext(88)}},
      {"linux", ESC "[34~", {ext(91)}},
      {"linux", ESC "[G", {noCode}},

      // rxvt
      {"rxvt", ESC "[11~", {ext(59)}},
      {"rxvt", ESC "[12~", {ext(60)}},
      {"rxvt", ESC "[13~", {ext(61)}},
      {"rxvt", ESC "[14~", {ext(62)}},
      {"rxvt", ESC "[7~", {ext(scan::home)}},
      {"rxvt", ESC "[8~", {ext(scan::end)}},
      {"rxvt", ESC "[a", {ext(scan::up)}},
      {"rxvt", ESC "[b", {ext(scan::down)}},
      {"rxvt", ESC "[c", {ext(scan::right)}},
      {"rxvt", ESC "[d", {ext(scan::left)}},
      {"rxvt", ESC "Oa", {noCode}},
      {"rxvt", ESC "Oc", {ext(116)}},
      {"rxvt", ESC "Od", {ext(115)}},
      {"rxvt", ESC "[11^", {ext(94)}},
      {"rxvt", ESC "[21^", {ext(103)}},
      {"rxvt", ESC "[23^", {ext(137)}},
      {"rxvt", ESC "[23$", {ext(135)}},
      {"rxvt", ESC "[24$", {ext(136)}},
      {"rxvt", ESC "[7^", {ext(119)}},
      {"rxvt", ESC "[8^", {ext(117)}},
      {"rxvt", ESC "[5^", {ext(132)}},
      {"rxvt", ESC "[6^", {ext(118)}},
      {"rxvt", ESC "[7@", {ext(119)}},
      {"rxvt", ESC "[2$", {ext(scan::insert)}},
      {"rxvt", ESC "[3^", {noCode}},
      {"rxvt", ESC ESC "[A", {noCode}},  // Alt+Up
      {"rxvt", ESC ESC "[11~", {ext(104)}},
      {"rxvt", ESC "OM", {ch(13)}},
      {"rxvt", ESC "Oq", {ch('1')}},
      {"rxvt", ESC "Ok", {ch('+')}},

      // older terminals that put the modifier alone after SS3
      {"konsole", ESC "O2P", {ext(84)}},
      {"konsole", ESC "O5A", {noCode}},

      // UTF-8 as every terminal sends it
      {"utf-8", "\xc3\xa9", {ch(130)}},
      {"utf-8", "\xc3\x89", {ch(144)}},
      {"utf-8", "\xc3\xbc", {ch(129)}},
      {"utf-8", "\xc2\xa3", {ch(156)}},
      {"utf-8", "\xc3\x9f", {ch(225)}},
      {"utf-8", "\xc2\xbd", {ch(171)}},
      {"utf-8", "\xe2\x96\x91", {ch(176)}},
      {"utf-8", "\xe2\x82\xac", {}},          // €, not on the PC
      {"utf-8", "\xe6\x97\xa5x", {ch('x')}},  // 日
      {"utf-8", "\xf0\x9f\x98\x80y", {ch('y')}},
      {"utf-8", ESC "\xc3\xa9", {noCode}},  // Alt+é
  };
  return cases;
}

class RealSequence : public ::testing::TestWithParam<Case> {};

TEST_P(RealSequence, DecodesToItsKeys) { EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().keys); }

// However the reads cut a sequence, into two or three pieces, the keys are the same.
TEST_P(RealSequence, DecodesTheSameSplitAnywhere) {
  const Case& c = GetParam();
  const std::size_t n = c.bytes.size();
  // For a sequence of three bytes the cuts are (1,1), (1,2) and (2,2). Where both are equal the
  // middle piece is empty, which covers the cut into two and shows that an empty read changes
  // nothing. A single byte has no cut, and the loop does not run.
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      KeyParser d;
      Keys keys;
      decodeBytes(d, c.bytes.substr(0, i), 0, keys);
      // The times 0, 1 and 2 keep the pieces closer together than the Esc timeout; otherwise a cut
      // right after Esc would rightly give a lone Esc.
      decodeBytes(d, c.bytes.substr(i, j - i), 1, keys);
      decodeBytes(d, c.bytes.substr(j), 2, keys);
      decodeTimeout(d, kLater, keys);
      EXPECT_EQ(keys, c.keys) << "split at " << i << " and " << j;
    }
  }
}

TEST_P(RealSequence, DecodesTheSameByteByByte) {
  const Case& c = GetParam();
  KeyParser d;
  Keys keys;
  // Byte i arrives at time i, so every prefix of the sequence is once the whole content of
  // pending, also for those longer than three bytes.
  for (std::size_t i = 0; i < c.bytes.size(); ++i) decodeBytes(d, c.bytes.substr(i, 1), i, keys);
  decodeTimeout(d, kLater, keys);
  EXPECT_EQ(keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealSequence, ::testing::ValuesIn(realSequences()));

TEST(KeyDecoder, PrintableAsciiIsItsOwnCode) {
  // Stops before 127, which is no printable character: terminals send it for Backspace, and the
  // table expects code 8 for it.
  for (int c = 32; c < 127; ++c) EXPECT_EQ(decodeAll(std::string(1, char(c))), Keys{ch(c)}) << c;
}

TEST(KeyDecoder, CtrlWithEveryLetterGivesOneToTwentySix) {
  for (int c = 1; c <= 26; ++c) {
    const Keys expected{ch(c == 10 ? 13 : c)};  // Ctrl+J arrives as LF, which is Enter
    EXPECT_EQ(decodeAll(std::string(1, char(c))), expected) << c;
    // Here the letter is named by its number, so Ctrl+J is told apart from Enter: for c = 10 the
    // bytes are Esc [106;5u and the key is 10, not 13.
    EXPECT_EQ(decodeAll(ESC "[" + std::to_string('a' + c - 1) + ";5u"), Keys{ch(c)}) << c;
  }
}

TEST(KeyDecoder, AltWithEveryLetterGivesTheLetterKeysScan) {
  for (char c = 'a'; c <= 'z'; ++c) {
    // The function altLetter is given the capital, and a small letter, a capital and the kitty
    // form must all lead to the same code, since Alt wins over Shift.
    const Keys expected{ext(scan::altLetter(char(c - 'a' + 'A')))};
    EXPECT_EQ(decodeAll(std::string(ESC) + c), expected) << c;
    // Capital O and P also open longer sequences, so these two become Alt with a letter only
    // through the timeout at the end of decodeAll.
    EXPECT_EQ(decodeAll(std::string(ESC) + char(c - 'a' + 'A')), expected) << c;
    EXPECT_EQ(decodeAll(ESC "[" + std::to_string(int(c)) + ";3u"), expected) << c;
  }
}

TEST(KeyDecoder, FunctionKeysWithEachModifierInXtermsForm) {
  // The % marks the place of the modifier digit. F1 to F4 end in a letter, the others in a number
  // and a tilde, and the numbers skip 16 and 22.
  const std::string forms[12] = {"1;%P",  "1;%Q",  "1;%R",  "1;%S",  "15;%~", "17;%~",
                                 "18;%~", "19;%~", "20;%~", "21;%~", "23;%~", "24;%~"};
  for (int n = 1; n <= 12; ++n) {
    // F1 to F10 lie in a row for each modifier, while F11 and F12 were given codes of their own
    // further up. With Shift, F1 is 84 and F10 is 93, but F11 is 135; with Ctrl, F11 is 137, and
    // with Alt, 139.
    const int shift = n <= 10 ? 83 + n : 124 + n, ctrl = n <= 10 ? 93 + n : 126 + n,
              alt = n <= 10 ? 103 + n : 128 + n;
    const std::pair<char, int> mods[] = {{'2', shift}, {'5', ctrl}, {'3', alt}};
    for (auto [m, expected] : mods) {
      // A fresh copy for each modifier, because the replacement uses up the % sign.
      std::string form = forms[n - 1];
      form.replace(form.find('%'), 1, 1, m);
      EXPECT_EQ(decodeAll(ESC "[" + form), Keys{ext(expected)}) << "F" << n << " modifier " << m;
    }
  }
}

TEST(KeyDecoder, KeysInOneReadComeInOrder) {
  // Each sequence has to end at its final byte: the z after Esc [1;5D is a key of its own, and so
  // is the Enter after Esc [A.
  EXPECT_EQ(decodeAll("ab" ESC "[A\r" ESC "OP" ESC "[1;5Dz"),
            (Keys{ch('a'), ch('b'), ext(scan::up), ch(13), ext(59), ext(115), ch('z')}));
}

// Esc alone against Esc as the start of something.

TEST(EscTimeout, LoneEscIsEscOnceTheTimeoutHasPassed) {
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC, 100, keys);
  EXPECT_TRUE(keys.empty());
  // The deadline is a point in time, counted from the arrival of the byte, and not a remaining
  // wait.
  EXPECT_EQ(decodeDeadline(d), 100 + kEscapeTimeoutMs);
  // One millisecond before the deadline nothing may happen; at the deadline itself, below, the
  // timeout counts as passed.
  decodeTimeout(d, 100 + kEscapeTimeoutMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  decodeTimeout(d, 100 + kEscapeTimeoutMs, keys);
  EXPECT_EQ(keys, Keys{ch(27)});
  EXPECT_TRUE(d.pending.empty());
  // With nothing pending there is no deadline, so a caller can wait for input without a limit.
  EXPECT_EQ(decodeDeadline(d), std::nullopt);
}

TEST(EscTimeout, EscFollowedInTimeByALetterIsAltWithIt) {
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC, 0, keys);
  // The last moment at which the x still joins the Esc; one millisecond later, in the next test,
  // they are two keys.
  decodeBytes(d, "x", kEscapeTimeoutMs - 1, keys);
  EXPECT_EQ(keys, Keys{ext(45)});
}

TEST(EscTimeout, BytesAfterTheTimeoutResolveTheEscFirstEvenWithoutATimeoutCall) {
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC, 0, keys);
  // The late bytes arrive before anyone called decodeTimeout. So decodeBytes must settle what has
  // expired before it adds the new bytes, or a slow reader would turn Esc and then x into Alt+X.
  decodeBytes(d, "x", kEscapeTimeoutMs, keys);
  EXPECT_EQ(keys, (Keys{ch(27), ch('x')}));
}

// Esc followed by O, P or [ can open a sequence or be Alt with that key. If nothing more comes it
// is the key, and Alt+[ has no code on the PC.
TEST(EscTimeout, AnIntroducerAloneIsAltWithIt) {
  EXPECT_EQ(decodeAll(ESC "O"), Keys{ext(scan::altLetter('O'))});
  EXPECT_EQ(decodeAll(ESC "P"), Keys{ext(scan::altLetter('P'))});
  EXPECT_EQ(decodeAll(ESC "["), Keys{noCode});
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC "O", 0, keys);
  // Such a pair still waits only the short Esc time, not the longer one of a sequence under way.
  EXPECT_EQ(decodeDeadline(d), kEscapeTimeoutMs);
}

TEST(EscTimeout, AnUnfinishedSequenceWaitsLongerAndEndsWhenItsRestComes) {
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC "[1", 0, keys);
  // Each read starts the wait anew. The second comes at kSequenceTimeoutMs - 1, so the deadline
  // moves to twice the timeout less 1, and the timeout call one millisecond before that must leave
  // the bytes alone for the rest to complete Ctrl+Left.
  decodeBytes(d, ";", kSequenceTimeoutMs - 1, keys);
  EXPECT_EQ(decodeDeadline(d), 2 * kSequenceTimeoutMs - 1);  // counted from the last bytes
  decodeTimeout(d, 2 * kSequenceTimeoutMs - 2, keys);
  decodeBytes(d, "5D", 2 * kSequenceTimeoutMs - 2, keys);
  EXPECT_EQ(keys, Keys{ext(115)});
}

TEST(EscTimeout, AnUnfinishedSequenceIsDroppedAtItsTimeout) {
  KeyParser d;
  Keys keys;
  decodeBytes(d, ESC "[1;5", 0, keys);
  // Unlike a lone Esc, a sequence that has got this far gives no key when it expires. The q that
  // follows must then be a plain letter and not the final byte of the old sequence.
  decodeTimeout(d, kSequenceTimeoutMs, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending.empty());
  decodeBytes(d, "q", kSequenceTimeoutMs + 1, keys);
  EXPECT_EQ(keys, Keys{ch('q')});
}

TEST(EscTimeout, WithTheKittyProtocolEscComesAtOnceAndIsNeverAlt) {
  KeyParser d;
  d.kittyProtocol = true;
  Keys keys;
  // In this protocol the Esc key has a complete sequence of its own, so it needs no timeout and
  // leaves no deadline behind.
  decodeBytes(d, ESC "[27u", 0, keys);
  EXPECT_EQ(keys, Keys{ch(27)});
  EXPECT_EQ(decodeDeadline(d), std::nullopt);
  // With the protocol on, Alt is reported as a modifier, so a bare Esc before another byte is
  // split off as a key of its own. Without it the same bytes are Alt+X.
  EXPECT_EQ(decodeAll(ESC "x", true), (Keys{ch(27), ch('x')}));
  EXPECT_EQ(decodeAll(ESC ESC, true), (Keys{ch(27), ch(27)}));
  EXPECT_EQ(decodeAll(ESC "O", true), (Keys{ch(27), ch('O')}));
  // A bare Esc byte may still be the first half of a split sequence.
  keys.clear();
  // The bare byte must therefore wait even here: taken as a key at once, it would leave [1;5D
  // behind as five typed characters.
  decodeBytes(d, ESC, 10, keys);
  decodeBytes(d, "[1;5D", 11, keys);
  EXPECT_EQ(keys, Keys{ext(115)});
}

// Unknown sequences disappear whole; what follows them is intact.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  // NOLINTBEGIN(bugprone-suspicious-missing-comma): the literals beside a macro are one string each
  const std::string unknown[] = {ESC "[99~", ESC "[1;5Y", ESC "[123;45;67;89q",    ESC "[ q",
                                 ESC "Oz",   ESC "[[Z",   ESC "[1;2;3;4;5;6;7;8Y", ESC "[5;5:9;8;7u",
                                 ESC "O1;2z"};
  // NOLINTEND(bugprone-suspicious-missing-comma)
  for (const std::string& u : unknown) {
    // The x shows both faults: a sequence ended too early leaves extra keys before it, and one
    // ended too late swallows it. The message leaves out the leading Esc so that it prints as
    // plain text.
    EXPECT_EQ(decodeAll(u + "x"), Keys{ch('x')}) << u.substr(1);
    for (std::size_t i = 1; i < u.size(); ++i) {
      KeyParser d;
      Keys keys;
      decodeBytes(d, u.substr(0, i), 0, keys);
      // No timeout call follows, since each of these sequences must be recognised as finished by
      // its own last byte.
      decodeBytes(d, u.substr(i) + "x", 1, keys);
      EXPECT_EQ(keys, Keys{ch('x')}) << u.substr(1) << " split at " << i;
    }
  }
}

TEST(KeyDecoder, InvalidUtf8IsDroppedAndWhatFollowsSurvives) {
  // A broken character gives no key, not even a replacement for it.
  EXPECT_EQ(decodeAll("\xff"), Keys{});
  EXPECT_EQ(decodeAll("\xa9z"), Keys{ch('z')});  // a stray continuation byte
  // The byte that breaks a character off is not part of it and must be decoded afresh. Here that
  // is a z; in the last line it is the Esc that starts an arrow key.
  EXPECT_EQ(decodeAll("\xc3z"), Keys{ch('z')});  // a lead byte cut short
  EXPECT_EQ(decodeAll("\xe2\x82z"), Keys{ch('z')});
  EXPECT_EQ(decodeAll("\xc0\xaf"), Keys{});          // overlong '/'
  EXPECT_EQ(decodeAll("\xed\xa0\x80"), Keys{});      // a surrogate
  EXPECT_EQ(decodeAll("\xf4\x90\x80\x80"), Keys{});  // beyond U+10FFFF
  EXPECT_EQ(decodeAll("\xc3" ESC "[A"), Keys{ext(scan::up)});
}

// Replies to the terminal queries.

struct Decoded {
  Keys keys;
  // In order of arrival, each with its introducer and its terminator.
  std::vector<std::string> replies;
};

// With the default split of 0 the first read is empty and the second brings everything. A split
// equal to the length does the reverse.
Decoded decodeWithReplies(const std::string& bytes, std::size_t split = 0) {
  Decoded r;
  KeyParser d;
  decodeBytes(d, bytes.substr(0, split), 0, r.keys, &r.replies);
  decodeBytes(d, bytes.substr(split), 1, r.keys, &r.replies);
  decodeTimeout(d, kLater, r.keys);
  return r;
}

// A cursor report, Esc [1;1R, has the same shape as Shift+F3 in the table above, Esc [1;2R. The
// two are told apart only by their numbers, so a change to either rule must keep both tests
// passing.
TEST(KeyDecoder, RepliesAreHandedOverWholeAndApartFromKeys) {
  // NOLINTBEGIN(bugprone-suspicious-missing-comma): the literals beside a macro are one string each
  const std::string replies[] = {
      ESC "]4;1;rgb:aaaa/0000/0000\x07",
      ESC "]11;rgb:0000/0000/0000" ESC "\\",
      ESC "P>|kitty(0.26.5)" ESC "\\",
      ESC "P1$r0m" ESC "\\",
      ESC "[?1u",
      ESC "[?62;22c",
      ESC "[>1;4000;29c",
      ESC "[12;40R",
      ESC "[1;1R",
      ESC "[?2026;2$y",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  for (const std::string& reply : replies) {
    // A key on each side shows that the reply neither takes a neighbour with it nor leaks bytes of
    // its own as keys.
    const std::string bytes = "a" + reply + "b";
    // Includes the cuts before the first byte and after the last, and those inside the two-byte
    // terminator Esc \.
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      const Decoded r = decodeWithReplies(bytes, split);
      EXPECT_EQ(r.keys, (Keys{ch('a'), ch('b')})) << reply.substr(1) << " split at " << split;
      EXPECT_EQ(r.replies, std::vector<std::string>{reply}) << reply.substr(1) << " split at " << split;
    }
    // A caller that wants no replies passes no list, and they still must not turn up as keys.
    EXPECT_EQ(decodeAll(bytes), (Keys{ch('a'), ch('b')}))
        << "without a place for replies: " << reply.substr(1);
  }
}

TEST(KeyDecoder, AReplyCutShortByAKeyGivesTheKeyAndNoReply) {
  // An Esc inside a reply may be the first half of its terminator. Here a [ follows it instead, so
  // the reply is given up and the Esc belongs to the arrow key.
  const Decoded r = decodeWithReplies(ESC "]4;1;rgb:aa" ESC "[A");
  EXPECT_EQ(r.keys, Keys{ext(scan::up)});
  EXPECT_TRUE(r.replies.empty());
}

TEST(KeyDecoder, AnOverlongReplyIsDroppedWholeAndPendingStaysBounded) {
  KeyParser d;
  Keys keys;
  std::vector<std::string> replies;
  decodeBytes(d, ESC "]4;1;", 0, keys, &replies);
  for (int i = 0; i < 100; ++i) {
    // Together 10,000 bytes without a terminator. Once the bytes are being thrown away the parser
    // must still remember that it is inside a reply, or the rest of the x's would come out as
    // typed keys.
    decodeBytes(d, std::string(100, 'x'), 1, keys, &replies);
    ASSERT_LE(d.pending.size(), kMaxSequenceBytes);
  }
  // The BEL ends the dropped reply, and the q right after it is the first key again.
  decodeBytes(d, "\x07q", 2, keys, &replies);
  EXPECT_EQ(keys, Keys{ch('q')});
  EXPECT_TRUE(replies.empty());
  EXPECT_TRUE(d.pending.empty());
}

// Robustness: random and mutated byte streams cut at random places.

struct Random {
  // The whole sequence of numbers follows from this one value, so a failing round comes back the
  // same when the test is run again.
  std::uint64_t state;
  std::uint64_t next() {  // splitmix64: the same numbers everywhere
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // From 0 to n - 1. n must not be 0, as that would divide by zero, so callers check for an empty
  // string first.
  std::size_t below(std::size_t n) { return next() % n; }
};

// Of eight draws, two give arbitrary bytes, two give bytes typical of sequences, three give
// mutated real sequences and one gives a sequence that never ends. All but the last kind can come
// out empty.
std::string randomStream(Random& r) {
  // A character that occurs more often here is drawn more often, which favours Esc, [ and ; over
  // the rest. The space before aZ is needed too: without it the hex escape before it would take in
  // the a.
  static const std::string interesting = ESC ESC ESC
      "[[[O]P;;;:0123456789~u^$@ABCDHFPQRSZ?<>\x07\\\x18\r\n\x7f\x08"
      "\xc3\xa9\xe2\x82\xf0\x9f\x80\xbf\xff aZ";
  const auto& table = realSequences();
  std::string s;
  switch (r.below(8)) {
    case 0:
    case 1:  // bytes of all kinds
      for (std::size_t n = r.below(300); n > 0; --n) s.push_back(static_cast<char>(r.next()));
      break;
    case 2:
    case 3:  // bytes that sequences are made of
      for (std::size_t n = r.below(300); n > 0; --n) s.push_back(interesting[r.below(interesting.size())]);
      break;
    case 4:
    case 5:
    case 6:  // real sequences, mutated
      for (std::size_t n = r.below(30); n > 0; --n) s += table[r.below(table.size())].bytes;
      // Up to 7 changes. The check for an empty string is needed because the loop above may add
      // nothing and because erasing can remove the last byte.
      for (std::size_t n = r.below(8); n > 0 && !s.empty(); --n) {
        const std::size_t at = r.below(s.size());
        switch (r.below(3)) {
          case 0:
            s[at] = interesting[r.below(interesting.size())];
            break;
          case 1:
            s.erase(at, 1);
            break;
          default:
            s.insert(at, 1, static_cast<char>(r.next()));
            break;
        }
      }
      break;
    default:  // a sequence that never ends
      s = r.below(2) ? ESC "]4;" : ESC "[";
      // From 5000 to 6999 digits and semicolons, none of which can end either opening.
      for (std::size_t n = 5000 + r.below(2000); n > 0; --n) s.push_back(r.below(2) ? '1' : ';');
      break;
  }
  return s;
}

TEST(KeyDecoderRobustness, RandomStreamsGiveOnlyPcKeysAndPendingStaysBounded) {
  Random r{20240601};
  for (int round = 0; round < 600; ++round) {
    const std::string s = randomStream(r);
    KeyParser d;
    d.kittyProtocol = r.below(4) == 0;
    Keys keys;
    std::vector<std::string> replies;
    // Starts at an arbitrary time, so that nothing can lean on the first read coming at 0.
    std::uint64_t now = r.below(1000);
    for (std::size_t at = 0; at < s.size();) {
      // About half of the reads are short, up to 8 bytes, and the others can be long. The 1 added
      // keeps a read from being empty, without which the loop might not advance.
      const std::size_t n = 1 + r.below(r.below(2) ? 8 : 200 + s.size() / 8);
      decodeBytes(d, std::string_view(s).substr(at, n), now, keys, &replies);
      at += n;
      ASSERT_LE(d.pending.size(), kMaxSequenceBytes);
      // A deadline exists exactly while bytes are pending. If it were missing, a caller that
      // sleeps until the deadline would never deliver a waiting Esc.
      ASSERT_EQ(decodeDeadline(d).has_value(), !d.pending.empty());
      // Two of three gaps stay under the Esc timeout and the third kind reaches almost twice the
      // sequence timeout, so bytes arrive before, between and after both deadlines.
      now += r.below(3) ? r.below(kEscapeTimeoutMs) : r.below(2 * kSequenceTimeoutMs);
      // Called only now and then, so that decodeBytes also meets pending bytes that have already
      // expired.
      if (r.below(4) == 0) decodeTimeout(d, now, keys);
    }
    // The last read came no later than now, so this is past any deadline and pending must end up
    // empty.
    decodeTimeout(d, now + kSequenceTimeoutMs, keys);
    EXPECT_TRUE(d.pending.empty());
    for (const PcKey& k : keys) ASSERT_TRUE(isBiosKey(k)) << ::testing::PrintToString(k);
    for (const std::string& reply : replies) ASSERT_LE(reply.size(), kMaxSequenceBytes);
  }
}

// Whatever the bytes, reads that follow each other closely decode as one read would.
TEST(KeyDecoderRobustness, RandomStreamsDecodeTheSameInOneReadAndInMany) {
  Random r{4242};
  for (int round = 0; round < 250; ++round) {
    const std::string s = randomStream(r);
    const bool kitty = r.below(4) == 0;
    KeyParser whole, split;
    // Both parsers need the same mode, since it changes how a bare Esc is read.
    whole.kittyProtocol = split.kittyProtocol = kitty;
    Decoded one, many;
    decodeBytes(whole, s, 0, one.keys, &one.replies);
    decodeTimeout(whole, kLater, one.keys);
    std::uint64_t now = 0;
    for (std::size_t at = 0; at < s.size();) {
      const std::size_t n = 1 + r.below(r.below(2) ? 4 : 200 + s.size() / 8);
      // Reads one millisecond apart never let a timeout pass, however many there are, because the
      // wait starts anew with each. Only the cuts differ from the single read.
      decodeBytes(split, std::string_view(s).substr(at, n), now++, many.keys, &many.replies);
      at += n;
    }
    decodeTimeout(split, kLater, many.keys);
    ASSERT_EQ(many.keys, one.keys) << "round " << round;
    ASSERT_EQ(many.replies, one.replies) << "round " << round;
  }
}

// Real sequences back to back, cut anywhere, give the keys of each in turn.
TEST(KeyDecoderRobustness, ManySequencesInARowCutAtRandomGiveTheirKeys) {
  std::vector<const Case*> complete;  // those that need no timeout, so that a neighbour cannot join them
  for (const Case& c : realSequences()) {
    KeyParser d;
    Keys keys;
    // Deliberately without decodeTimeout: what remains in pending is an entry that would merge
    // with its neighbour. A lone Esc followed by an a, for example, would become Alt+A.
    decodeBytes(d, c.bytes, 0, keys);
    if (d.pending.empty()) complete.push_back(&c);
  }
  // At most four entries may drop out, so that this selection cannot quietly empty the test.
  ASSERT_GT(complete.size(), realSequences().size() - 5);
  Random r{77};
  for (int round = 0; round < 250; ++round) {
    std::string bytes;
    Keys expected;
    for (std::size_t n = 1 + r.below(40); n > 0; --n) {
      const Case& c = *complete[r.below(complete.size())];
      bytes += c.bytes;
      // Entries without keys, such as mouse reports, add bytes but nothing here, so they must
      // vanish between their neighbours.
      expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    }
    KeyParser d;
    Keys keys;
    std::uint64_t now = 0;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = 1 + r.below(12);
      decodeBytes(d, std::string_view(bytes).substr(at, n), now++, keys);
      at += n;
    }
    // Every chosen sequence is complete, so this should add nothing; a stray Esc left in pending
    // would come out here and fail the comparison.
    decodeTimeout(d, kLater, keys);
    ASSERT_EQ(keys, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace kalbosh
