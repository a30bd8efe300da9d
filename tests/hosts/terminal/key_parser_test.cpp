/*
 * Feeds byte strings to the terminal key parser and checks the strokes and terminal replies that
 * come out. Time is only a number passed to parseBytes and parseTimeout, so gaps between bytes are
 * played without sleeping. The table-driven suites go through parseAll, which delivers everything
 * at one moment, while most split-reply tests go through arrive, which plays timed pieces and
 * fires the deadlines between them. The other tests step the parser by hand to pin exact
 * deadlines. How long an unfinished sequence is held depends on repliesDueUntilMs, so each timing
 * test sets it or relies on its default.
 */
#include "hosts/terminal/key_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/terminal_bytes_print.h"

namespace kalbosh {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyStroke, outside the anonymous one. The code point is printed in hex, and std::dec must come
// back before fn and the modifiers or they would print in hex too.
static void PrintTo(const KeyStroke& k, std::ostream* os) {
  *os << "{name " << int(k.name) << ", ch U+" << std::hex << unsigned(k.ch) << std::dec << ", F" << k.fn
      << ", mods " << k.modifiers << "}";
}

namespace {

// A macro, so that it joins neighbouring literals at compile time. Keeping it a literal of its own
// also ends the hex escape: "\x1ba" would read the a as another hex digit, while ESC "a" is two
// bytes.
#define ESC "\x1b"

using Strokes = std::vector<KeyStroke>;
namespace mod = modifier;

// In the sequences below the modifier parameter is 1 plus a sum of 1 for shift, 2 for alt, 4 for
// ctrl and 8 for other. So 5 is ctrl alone, 16 is 15 + 1 and means all four, and kitty's 133 is 1
// + 4 + 128, where the 128 is a lock state that the expected stroke leaves out.
constexpr unsigned shift = mod::shift, ctrl = mod::ctrl, alt = mod::alt, other = mod::other;

// These three helpers fill KeyStroke by position: name, ch, fn, modifiers. Fields that a kind of
// key does not use are expected to be zero, because whole strokes are compared.
KeyStroke named(KeyName n, unsigned m = 0) { return {n, 0, 0, m}; }
KeyStroke character(char32_t c, unsigned m = 0) { return {KeyName::character, c, 0, m}; }
KeyStroke function(int n, unsigned m = 0) { return {KeyName::function, 0, n, m}; }

// Parses with a fresh parser and no list for replies. The late timeout at the end flushes an Esc
// or a sequence still being held, so anything left open shows up in the strokes instead of being
// lost.
Strokes parseAll(const std::string& bytes, bool kitty = false) {
  KeyParser p;
  p.kittyProtocol = kitty;
  Strokes strokes;
  parseBytes(p, bytes, 0, strokes);
  parseTimeout(p, 1'000'000, strokes);
  return strokes;
}

// One row of the table. The terminal is only a label for messages; kitty is what changes the
// parsing, and rows that omit it run with the protocol off.
struct Case {
  const char* terminal;
  std::string bytes;
  Strokes strokes;
  // With it on, Esc followed by x is two keys; with it off, Esc before a character adds alt to it.
  bool kitty = false;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  os << c.terminal << " \"";
  return testing::printTerminalBytes(os, c.bytes) << '"';
}

// The key and the modifiers a terminal meant, before the PC gives them a meaning: modifiers the
// PC ignores or lacks are still told apart here.
class TerminalSequence : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSequence, ParsesToTheKeyAndItsModifiers) {
  EXPECT_EQ(parseAll(GetParam().bytes, GetParam().kitty), GetParam().strokes);
}

// The control-byte row passes a length of 7 because its first byte is NUL, which would otherwise
// end the string. "[1;2R" is shift and F3, yet "[12;40R" has the shape of a cursor position report
// and types nothing. Kitty's event suffix :3 is a release and is dropped, while :2 is a repeat and
// types again, hence one stroke from three sequences. Its function keys count up from 57363, so
// 57376 is F13 and 57398 is F35. In rxvt the final byte carries the modifier: ^ ctrl, $ shift, @
// both.
INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalSequence,
    ::testing::Values(
        Case{"bytes",
             "a\x7f\b\t\r\n",
             {character('a'), named(KeyName::backspace), named(KeyName::backspace), named(KeyName::tab),
              named(KeyName::enter), named(KeyName::enter)}},
        Case{"bytes",
             std::string("\0\x01\x1a\x1c\x1d\x1e\x1f", 7),
             {character('@', ctrl), character('a', ctrl), character('z', ctrl), character('\\', ctrl),
              character(']', ctrl), character('^', ctrl), character('_', ctrl)}},
        Case{"utf-8", "\xe2\x82\xac\xc3\xa9", {character(U'\u20ac'), character(U'\u00e9')}},
        Case{"xterm",
             ESC "a" ESC "A" ESC ESC ESC "\x7f",
             {character('a', alt), character('A', alt), named(KeyName::esc, alt),
              named(KeyName::backspace, alt)}},
        Case{"xterm",
             ESC "[A" ESC "OB" ESC "[H" ESC "OF",
             {named(KeyName::up), named(KeyName::down), named(KeyName::home), named(KeyName::end)}},
        Case{"xterm",
             ESC "[1;5A" ESC "[1;3D" ESC "[2;5~" ESC "[6;2~",
             {named(KeyName::up, ctrl), named(KeyName::left, alt), named(KeyName::insert, ctrl),
              named(KeyName::pageDown, shift)}},
        Case{"xterm",
             ESC "OP" ESC "[1;2R" ESC "[15;5~" ESC "[24;3~" ESC "[1;16S",
             {function(1), function(3, shift), function(5, ctrl), function(12, alt),
              function(4, shift | alt | ctrl | other)}},
        Case{"xterm", ESC "[1;9P" ESC "[Z", {function(1, other), named(KeyName::tab, shift)}},
        Case{"xterm",
             ESC "[27;5;9~" ESC "[27;6;65~",
             {named(KeyName::tab, ctrl), character('A', ctrl | shift)}},
        Case{"xterm", ESC "[12;40R" ESC "[I" ESC "[<0;1;1M", {}},
        Case{"VTE", ESC "[E" ESC "OE", {named(KeyName::keypadCentre), named(KeyName::keypadCentre)}},
        Case{"VTE", ESC "\x01", {character('a', ctrl | alt)}},
        Case{"kitty",
             ESC "[27u" ESC "[97;133u" ESC "[97;9u" ESC "[97:65;2u" ESC "[97:65;6u",
             {named(KeyName::esc), character('a', ctrl), character('a', other), character('A', shift),
              character('a', ctrl | shift)},
             true},
        Case{"kitty", ESC "[97;5:3u" ESC "[97;5:2u" ESC "[1;5:3D", {character('a', ctrl)}, true},
        Case{"kitty",
             ESC "[57441;2u" ESC "[57376u" ESC "[57398;3u" ESC "[57362;5u",
             {named(KeyName::modifierOrMedia, shift), function(13), function(35, alt),
              named(KeyName::pause, ctrl)},
             true},
        Case{"kitty",
             ESC "[57399u" ESC "[57409u" ESC "[57414u" ESC "[57417;5u" ESC "[57427u",
             {character('0'), character('.'), named(KeyName::enter), named(KeyName::left, ctrl),
              named(KeyName::keypadCentre)},
             true},
        Case{"kitty", ESC "x", {named(KeyName::esc), character('x')}, true},
        Case{
            "linux",
            ESC "[[A" ESC "[[E" ESC "[25~" ESC "[34~" ESC "[G",
            {function(1), function(5), function(1, shift), function(8, shift), named(KeyName::keypadCentre)}},
        Case{"rxvt",
             ESC "[11^" ESC "[7@" ESC "[2$" ESC "[23$",
             {function(1, ctrl), named(KeyName::home, ctrl | shift), named(KeyName::insert, shift),
              function(11, shift)}},
        Case{"rxvt",
             ESC "[a" ESC "Oa" ESC "Od" ESC ESC "[A",
             {named(KeyName::up, shift), named(KeyName::up, ctrl), named(KeyName::left, ctrl),
              named(KeyName::up, alt)}},
        Case{"rxvt",
             ESC "OM" ESC "OX" ESC "Oq" ESC "Ok",
             {named(KeyName::enter), character('='), character('1'), character('+')}},
        Case{"konsole", ESC "O2P" ESC "O5A", {function(1, shift), named(KeyName::up, ctrl)}}));

// Only the well-formed UTF-8 sequences are characters: an overlong form (a character in more bytes
// than it needs, "A" as E0 81 81, say), a surrogate or a code point past U+10FFFF types nothing.
struct Utf8Case {
  const char* what;
  std::string bytes;
  // Without the closing z, which the test adds itself. Empty means that the bytes must type
  // nothing at all, not even a replacement character.
  Strokes strokes;
};

std::ostream& operator<<(std::ostream& os, const Utf8Case& c) { return os << c.what; }

class Utf8Form : public ::testing::TestWithParam<Utf8Case> {};

// The z behind each form catches a parser that swallows one byte too many after a bad sequence, as
// well as one that stays stuck in it.
TEST_P(Utf8Form, OnlyTheShortestFormOfACharacterTypesIt) {
  Strokes expected = GetParam().strokes;
  expected.push_back(character('z'));  // what follows is untouched
  EXPECT_EQ(parseAll(GetParam().bytes + "z"), expected);
}

// The rows sit on both sides of each limit. C1 81 decodes to 1 * 64 + 1 = 0x41, an A that fits in
// one byte, so it is refused. E0 9F BF would be 0x7FF, which fits in two bytes, while the next
// form, E0 A0 80, is 0x800 and the first that needs three.
INSTANTIATE_TEST_SUITE_P(
    Forms, Utf8Form,
    ::testing::Values(Utf8Case{"2-byte overlong A", "\xc1\x81", {}},
                      Utf8Case{"2-byte overlong NUL", "\xc0\x80", {}},
                      Utf8Case{"first 2-byte", "\xc2\x80", {character(0x80)}},
                      Utf8Case{"3-byte overlong A", "\xe0\x81\x81", {}},
                      Utf8Case{"3-byte overlong NUL", "\xe0\x80\x80", {}},
                      Utf8Case{"last 3-byte overlong", "\xe0\x9f\xbf", {}},
                      Utf8Case{"first 3-byte", "\xe0\xa0\x80", {character(0x800)}},
                      Utf8Case{"4-byte overlong A", "\xf0\x80\x81\x81", {}},
                      Utf8Case{"last 4-byte overlong", "\xf0\x8f\xbf\xbf", {}},
                      Utf8Case{"first 4-byte", "\xf0\x90\x80\x80", {character(0x10000)}},
                      Utf8Case{"last before the surrogates", "\xed\x9f\xbf", {character(0xD7FF)}},
                      Utf8Case{"first surrogate", "\xed\xa0\x80", {}},
                      Utf8Case{"last surrogate", "\xed\xbf\xbf", {}},
                      Utf8Case{"first after the surrogates", "\xee\x80\x80", {character(0xE000)}},
                      Utf8Case{"last code point", "\xf4\x8f\xbf\xbf", {character(0x10FFFF)}},
                      Utf8Case{"past the last code point", "\xf4\x90\x80\x80", {}},
                      Utf8Case{"no lead byte", "\xf5\x80\x80\x80", {}}));

TEST(KeyParser, ALoneEscIsTheEscKeyOnlyAfterItsTimeout) {
  KeyParser p;
  Strokes strokes;
  parseBytes(p, ESC, 100, strokes);
  // No replies are due here, so the short wait applies, counted from the moment the byte arrived.
  EXPECT_EQ(parseDeadline(p), 100 + kEscapeTimeoutMs);
  // One millisecond early must change nothing; the call at the deadline itself, below, is already
  // enough.
  parseTimeout(p, 100 + kEscapeTimeoutMs - 1, strokes);
  EXPECT_TRUE(strokes.empty());
  parseTimeout(p, 100 + kEscapeTimeoutMs, strokes);
  EXPECT_EQ(strokes, Strokes{named(KeyName::esc)});
  // With the Esc delivered nothing is pending, so a caller has no moment left to wake up for.
  EXPECT_EQ(parseDeadline(p), std::nullopt);
}

TEST(KeyParser, RepliesGoApartFromKeys) {
  KeyParser p;
  Strokes strokes;
  std::vector<std::string> replies;
  // The "\\b" is a backslash, which completes the string terminator Esc \, and then the key b; it
  // is not a backspace.
  parseBytes(p, "a" ESC "[?1u" ESC "]11;rgb:0000/0000/0000" ESC "\\b", 0, strokes, &replies);
  EXPECT_EQ(strokes, (Strokes{character('a'), character('b')}));
  // Replies are handed over whole, with their introducer and terminator.
  EXPECT_EQ(replies, (std::vector<std::string>{ESC "[?1u", ESC "]11;rgb:0000/0000/0000" ESC "\\"}));
}

// Answers to the start-up queries over a slow link: while they are due, a reply split after any
// byte, with any of these gaps before its rest, is one reply and no key. The clock is the
// parser's own: the gaps are the moments given to it, the waits between them its deadlines.
constexpr std::uint64_t kGaps[] = {0, 45, 80, 300};
// Far beyond the pieces that use it, which arrive between 100 and 400 ms, so both halves of a
// split come while answers are due.
constexpr std::uint64_t kDue = 1'000'000;  // replies due until then

// NOLINTBEGIN(bugprone-suspicious-missing-comma): the literals beside a macro are one string each
const std::string kWellFormedReplies[] = {
    ESC "]4;0;rgb:0000/0000/0000" ESC "\\",
    ESC "]4;0;rgb:aaaa/0000/0000\x07",
    ESC "P1$r0;48:2::1:2:3m" ESC "\\",
    ESC "P>|xterm(390)" ESC "\\",
    ESC "[?1u",
    ESC "[>41;390;0c",
    ESC "[?62;22c",
};
// NOLINTEND(bugprone-suspicious-missing-comma)

struct Arrived {
  Strokes strokes;
  std::vector<std::string> replies;
};

// The bytes arrive in pieces at the given moments; between them every deadline that falls due
// is kept, as the terminal session keeps them; at the end everything left times out.
Arrived arrive(const std::vector<std::pair<std::string, std::uint64_t>>& pieces, std::uint64_t dueUntil,
               std::uint64_t end = 10'000'000) {
  KeyParser p;
  // Zero means that no answer is due at any moment.
  p.repliesDueUntilMs = dueUntil;
  Arrived a;
  auto keepDeadlinesUntil = [&](std::uint64_t ms) {
    // The deadline is read again after each timeout, since handling one may leave another. One
    // that falls exactly at ms is kept too, before the bytes of that moment are parsed.
    for (auto d = parseDeadline(p); d && *d <= ms; d = parseDeadline(p)) parseTimeout(p, *d, a.strokes);
  };
  for (const auto& [bytes, at] : pieces) {
    // This has to come before parseBytes; otherwise late bytes would join a sequence that should
    // already have timed out.
    keepDeadlinesUntil(at);
    parseBytes(p, bytes, at, a.strokes, &a.replies);
  }
  keepDeadlinesUntil(end);
  return a;
}

TEST(RepliesWhileDue, ASplitReplyIsOneReplyWhateverTheGap) {
  // Splits run from 1 to size - 1, so neither piece is empty. A split at 1 leaves a bare Esc
  // waiting for up to 300 ms, the case most easily mistaken for the key.
  for (const std::string& reply : kWellFormedReplies)
    for (std::uint64_t gap : kGaps)
      for (std::size_t split = 1; split < reply.size(); ++split) {
        const Arrived a = arrive({{reply.substr(0, split), 100}, {reply.substr(split), 100 + gap}}, kDue);
        // The message drops the leading Esc byte from the reply so that it does not act on the
        // terminal showing it.
        EXPECT_EQ(a.strokes, Strokes{}) << reply.substr(1) << " split at " << split << ", " << gap << " ms";
        EXPECT_EQ(a.replies, std::vector<std::string>{reply})
            << reply.substr(1) << " split at " << split << ", " << gap << " ms";
      }
}

TEST(RepliesWhileDue, AReplyOfManyPiecesAndAnswersOneAfterAnotherStayReplies) {
  std::vector<std::pair<std::string, std::uint64_t>> pieces;
  std::string all;
  for (const std::string& reply : kWellFormedReplies) all += reply;
  std::uint64_t at = 0;
  // The clock is advanced before it is stored, so the first byte comes at 300 ms. The first reply
  // has 26 bytes and so spans 25 gaps, 7500 ms in all, and must still be held together.
  for (char c : all) pieces.push_back({std::string(1, c), at += 300});
  const Arrived a = arrive(pieces, kDue * 100);
  EXPECT_EQ(a.strokes, Strokes{});
  // The strings arrive back to back, so a count equal to the table's shows that no two were merged
  // and none was broken up.
  EXPECT_EQ(a.replies.size(), std::size(kWellFormedReplies));
}

// Malformed and cut short: consumed whole (or as far as they go) and never keys.
struct BadReply {
  const char* what;
  std::string bytes;
};

// Entries that never end are resolved only by the timeouts that arrive runs after the last piece.
const BadReply kBadReplies[] = {
    {"a string of no known kind", ESC "]A;rgb:0000" ESC "\\"},
    {"a string of no known kind ended by BEL", ESC "]Abc\x07"},
    {"an introducer twice", ESC "P" ESC "P1$r0m" ESC "\\"},
    {"a string cut short by the next answer", ESC "]4;0;rgb:00" ESC "[?62;22c"},
    {"a status cut short by the next answer", ESC "P1$r" ESC "[?62;22c"},
    {"attributes cut short by the next answer", ESC "[?6" ESC "[?62;22c"},
    {"a string never ended", ESC "]4;0;rgb:0000/00"},
    {"a status never ended", ESC "P1$r0;48:2"},
    {"attributes never ended", ESC "[?62;2"},
    {"an introducer alone", ESC "["},
    {"a string's introducer alone", ESC "]"},
    {"a stray Esc before an answer", ESC ESC "[?62;22c"},
};

// Only the strokes are checked; whether a malformed string is also reported as a reply is left
// open here.
TEST(RepliesWhileDue, AMalformedOrTruncatedReplyTypesNothing) {
  for (const BadReply& bad : kBadReplies)
    for (std::uint64_t gap : kGaps)
      for (std::size_t split = 1; split < bad.bytes.size(); ++split) {
        const Arrived a =
            arrive({{bad.bytes.substr(0, split), 100}, {bad.bytes.substr(split), 100 + gap}}, kDue);
        EXPECT_EQ(a.strokes, Strokes{}) << bad.what << " split at " << split << ", " << gap << " ms";
      }
}

TEST(RepliesWhileDue, KeysAroundAReplyStayKeys) {
  // The Esc that opens the reply comes in the same piece as the key a and 300 ms before its rest.
  // The final piece shows that a complete function key sequence is still a key while answers are
  // due.
  const Arrived a =
      arrive({{"a" ESC, 100}, {"]4;0;rgb:0000/0000/0000" ESC "\\b", 400}, {ESC "OP", 500}}, kDue);
  EXPECT_EQ(a.strokes, (Strokes{character('a'), character('b'), function(1)}));
}

// A reply that began while answers were due is waited for as long, even past the end of their time.
TEST(RepliesWhileDue, ALateReplyBegunInTimeIsWaitedFor) {
  // Answers are due until 1000: the Esc at 900 falls inside that time and the rest at 1200 outside
  // it. The moment the sequence began decides how long it is held.
  const Arrived a = arrive({{ESC, 900}, {"[?62;22c", 1200}}, 1000);
  EXPECT_EQ(a.strokes, Strokes{});
  EXPECT_EQ(a.replies, std::vector<std::string>{ESC "[?62;22c"});
}

// The player's Esc: long awaited while answers are due, prompt once none is.
TEST(RepliesWhileDue, ALoneEscWaitsLongOnlyWhileAnswersAreDue) {
  KeyParser p;
  p.repliesDueUntilMs = 1000;
  Strokes strokes;
  parseBytes(p, ESC, 500, strokes);
  EXPECT_EQ(parseDeadline(p), 500 + kReplyTimeoutMs);
  parseTimeout(p, 500 + kReplyTimeoutMs, strokes);
  EXPECT_EQ(strokes, Strokes{named(KeyName::esc)});
  strokes.clear();
  // The limit itself is already outside the time for answers: at exactly 1000 the short wait
  // applies.
  parseBytes(p, ESC, 1000, strokes);
  EXPECT_EQ(parseDeadline(p), 1000 + kEscapeTimeoutMs);
  parseTimeout(p, 1000 + kEscapeTimeoutMs, strokes);
  EXPECT_EQ(strokes, Strokes{named(KeyName::esc)});
}

// Once no answer is due, Esc and a letter a moment apart are the two keys, as ever, and an Esc
// before a malformed string is the Esc key.
TEST(RepliesWhileDue, NoneDueTheKeysAreAsEver) {
  EXPECT_EQ(arrive({{ESC, 100}, {"x", 200}}, 0).strokes, (Strokes{named(KeyName::esc), character('x')}));
  // The same opening bytes type nothing while answers are due, as the malformed replies above
  // show; here they fall back to alt with ] and a plain A.
  EXPECT_EQ(arrive({{ESC "]A", 100}}, 0).strokes, (Strokes{character(']', alt), character('A')}));
}

}  // namespace
}  // namespace kalbosh
