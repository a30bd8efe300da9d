#include "hosts/terminal/key_parser.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kalbosh {
namespace {

// Modifier bits as terminals report them (the parameter minus one). Caps Lock and Num Lock are
// states, not modifiers.
constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kLocks = 64 | 128;

struct Key {
  KeyName named = KeyName::character;
  char32_t ch = 0;  // character keys
  int fn = 0;       // function keys
  unsigned mods = 0;
  bool release = false;
};

constexpr Key namedKey(KeyName n, unsigned mods = 0) { return {n, 0, 0, mods, false}; }
constexpr Key textKey(char32_t c, unsigned mods = 0) { return {KeyName::character, c, 0, mods, false}; }
constexpr Key functionKey(int n, unsigned mods = 0) { return {KeyName::function, 0, n, mods, false}; }

// One decoding step at the start of the bytes.
struct Step {
  std::size_t length = 0;  // 0: the bytes end inside a sequence
  std::optional<Key> key;
  bool reply = false;
  bool notSequence = false;  // an introducer that the next byte does not continue
};

Step needMore() { return {}; }
Step dropped(std::size_t n) { return {n, std::nullopt, false, false}; }
Step keyed(std::size_t n, Key k) { return {n, k, false, false}; }
Step replied(std::size_t n) {
  return n > kMaxSequenceBytes ? dropped(n) : Step{n, std::nullopt, true, false};
}
Step notSequence() { return {0, std::nullopt, false, true}; }

// A byte below 128 typed on its own.
Key byteKey(unsigned char b) {
  switch (b) {
    case 0:
      return textKey('@', kCtrl);
    case 8:
    case 127:
      return namedKey(KeyName::backspace);
    case 9:
      return namedKey(KeyName::tab);
    case 10:
    case 13:
      return namedKey(KeyName::enter);
    case 27:
      return namedKey(KeyName::esc);
    case 28:
      return textKey('\\', kCtrl);
    case 29:
      return textKey(']', kCtrl);
    case 30:
      return textKey('^', kCtrl);
    case 31:
      return textKey('_', kCtrl);
    default:
      return b < 27 ? textKey(U'a' + b - 1, kCtrl) : textKey(b);
  }
}

// The well-formed UTF-8 sequences by their lead byte: how long, the lead's own bits of the code
// point, and the range of the second byte, which shuts out overlong forms, the surrogates and
// what lies past U+10FFFF. The bytes after the second are 80 to BF.
struct Utf8Form {
  unsigned char firstLead, lastLead;
  std::size_t length;
  unsigned char leadBits, low, high;
};

constexpr Utf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 2, 0x1F, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0x0F, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x0F, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x0F, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x0F, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x07, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x07, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x07, 0x80, 0x8F},
};

const Utf8Form* utf8Form(unsigned char lead) {
  for (const Utf8Form& form : kUtf8Forms)
    if (lead >= form.firstLead && lead <= form.lastLead) return &form;
  return nullptr;
}

bool continuesUtf8(const Utf8Form& form, std::size_t at, unsigned char b) {
  return at == 1 ? b >= form.low && b <= form.high : b >= 0x80 && b <= 0xBF;
}

Step parseUtf8(std::string_view s, bool more) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const Utf8Form* form = utf8Form(lead);
  if (!form) return dropped(1);
  auto cp = static_cast<char32_t>(lead & form->leadBits);
  for (std::size_t i = 1; i < form->length; ++i) {
    if (i == s.size()) return more ? needMore() : dropped(i);
    const auto b = static_cast<unsigned char>(s[i]);
    if (!continuesUtf8(*form, i, b)) return dropped(i);
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return keyed(form->length, textKey(cp));
}

// The numbers of a CSI or SS3 sequence: parameters separated by ';', sub-parameters by ':'.
struct Params {
  char marker = 0;  // a private marker '<' '=' '>' '?' before them
  std::size_t count = 0;
  bool valid = true;
  std::array<std::array<long, 3>, 4> values{};

  long at(std::size_t i, std::size_t sub, long fallback) const {
    return i < count && i < 4 && values[i][sub] >= 0 ? values[i][sub] : fallback;
  }
};

Params parseParams(std::string_view p) {
  Params r;
  for (auto& v : r.values) v.fill(-1);
  if (!p.empty() && p[0] >= '<' && p[0] <= '?') r.marker = p[0], p.remove_prefix(1);
  if (p.empty()) return r;
  r.count = 1;
  std::size_t sub = 0;
  for (char c : p) {
    const std::size_t i = r.count - 1;
    if (c >= '0' && c <= '9') {
      if (i >= 4) continue;
      long& v = r.values[i][sub];
      if (v < 0) v = 0;
      if (v < 100'000'000) v = v * 10 + (c - '0');
    } else if (c == ':') {
      if (sub < 2) ++sub;
    } else if (c == ';') {
      ++r.count, sub = 0;
    } else {
      r.valid = false;
    }
  }
  return r;
}

// The modifier bits of a parameter, 1 meaning none.
unsigned modsOf(long parameter) {
  return parameter > 1 ? static_cast<unsigned>(std::min(parameter - 1, 0xFFFFL)) : 0;
}

// A key by the number, or the last byte, that a terminal sends for it.
struct NumberedKey {
  long number;
  Key key;
};

template <std::size_t N>
std::optional<Key> numbered(const NumberedKey (&table)[N], long n) {
  for (const NumberedKey& k : table)
    if (k.number == n) return k.key;
  return std::nullopt;
}

// The keys that CSI and SS3 share, by their last byte. E and G are the keypad's 5.
constexpr NumberedKey kFinalLetterKeys[] = {
    {'A', namedKey(KeyName::up)},
    {'B', namedKey(KeyName::down)},
    {'C', namedKey(KeyName::right)},
    {'D', namedKey(KeyName::left)},
    {'H', namedKey(KeyName::home)},
    {'F', namedKey(KeyName::end)},
    {'E', namedKey(KeyName::keypadCentre)},
    {'G', namedKey(KeyName::keypadCentre)},
    {'P', functionKey(1)},
    {'Q', functionKey(2)},
    {'R', functionKey(3)},
    {'S', functionKey(4)},
};

std::optional<Key> finalLetterKey(char f) { return numbered(kFinalLetterKeys, f); }

// The numbered keys of CSI n ~ (VT220, xterm, the Linux console, rxvt). The Linux console sends
// F13 to F20 (25 to 34) for Shift+F1 to Shift+F8.
constexpr NumberedKey kTildeKeys[] = {
    {1, namedKey(KeyName::home)},   {7, namedKey(KeyName::home)},
    {2, namedKey(KeyName::insert)}, {3, namedKey(KeyName::del)},
    {4, namedKey(KeyName::end)},    {8, namedKey(KeyName::end)},
    {5, namedKey(KeyName::pageUp)}, {6, namedKey(KeyName::pageDown)},
    {11, functionKey(1)},           {12, functionKey(2)},
    {13, functionKey(3)},           {14, functionKey(4)},
    {15, functionKey(5)},           {17, functionKey(6)},
    {18, functionKey(7)},           {19, functionKey(8)},
    {20, functionKey(9)},           {21, functionKey(10)},
    {23, functionKey(11)},          {24, functionKey(12)},
    {25, functionKey(1, kShift)},   {26, functionKey(2, kShift)},
    {28, functionKey(3, kShift)},   {29, functionKey(4, kShift)},
    {31, functionKey(5, kShift)},   {32, functionKey(6, kShift)},
    {33, functionKey(7, kShift)},   {34, functionKey(8, kShift)},
};

// The key codes of the kitty protocol (CSI code u) and of xterm's modifyOtherKeys (CSI 27;m;code ~)
// that are not the characters they type; 57399 to 57427 are the keypad's.
constexpr NumberedKey kCodeKeys[] = {
    {27, namedKey(KeyName::esc)},
    {13, namedKey(KeyName::enter)},
    {57414, namedKey(KeyName::enter)},
    {9, namedKey(KeyName::tab)},
    {8, namedKey(KeyName::backspace)},
    {127, namedKey(KeyName::backspace)},
    {57362, namedKey(KeyName::pause)},
    {57409, textKey('.')},
    {57410, textKey('/')},
    {57411, textKey('*')},
    {57412, textKey('-')},
    {57413, textKey('+')},
    {57415, textKey('=')},
    {57416, textKey(',')},
    {57417, namedKey(KeyName::left)},
    {57418, namedKey(KeyName::right)},
    {57419, namedKey(KeyName::up)},
    {57420, namedKey(KeyName::down)},
    {57421, namedKey(KeyName::pageUp)},
    {57422, namedKey(KeyName::pageDown)},
    {57423, namedKey(KeyName::home)},
    {57424, namedKey(KeyName::end)},
    {57425, namedKey(KeyName::insert)},
    {57426, namedKey(KeyName::del)},
    {57427, namedKey(KeyName::keypadCentre)},
};

std::optional<Key> tildeKey(long n) { return numbered(kTildeKeys, n); }

std::optional<Key> codeKey(long code, long shifted, unsigned mods) {
  if (auto key = numbered(kCodeKeys, code)) {
    key->mods = mods;
    return key;
  }
  if (code >= 57399 && code <= 57408) return textKey(static_cast<char32_t>('0' + code - 57399), mods);
  if (code >= 57376 && code <= 57398)
    return functionKey(static_cast<int>(code - 57376 + 13), mods);  // F13 to F35
  if (code >= 57344 && code <= 63743)
    return namedKey(KeyName::modifierOrMedia, mods);  // locks, media, modifiers
  if (code < 32 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  const bool useShifted = (mods & kShift) && !(mods & (kAlt | kCtrl)) && shifted >= 32 && shifted <= 0x10FFFF;
  return textKey(static_cast<char32_t>(useShifted ? shifted : code), mods);
}

// The keys only CSI has, by their last byte: rxvt sends Shift with the arrows this way.
constexpr NumberedKey kCsiLetterKeys[] = {
    {'Z', namedKey(KeyName::tab, kShift)},  {'a', namedKey(KeyName::up, kShift)},
    {'b', namedKey(KeyName::down, kShift)}, {'c', namedKey(KeyName::right, kShift)},
    {'d', namedKey(KeyName::left, kShift)},
};

std::optional<Key> withMods(std::optional<Key> key, unsigned mods) {
  if (key) key->mods |= mods;
  return key;
}

// rxvt marks its modifiers by the last byte instead of a parameter.
unsigned rxvtMods(char final) {
  switch (final) {
    case '^':
      return kCtrl;
    case '$':
      return kShift;
    case '@':
      return kCtrl | kShift;
    default:
      return 0;
  }
}

// CSI n ~ and rxvt's forms of it; xterm's modifyOtherKeys sends CSI 27;m;code ~.
std::optional<Key> numberedCsiKey(const Params& p, char final, unsigned mods) {
  const long n = p.at(0, 0, -1);
  if (final == '~' && n == 27 && p.count >= 3) return codeKey(p.at(2, 0, -1), -1, mods);
  return withMods(tildeKey(n), mods | rxvtMods(final));
}

// The key a CSI sequence stands for, with its modifiers; nothing when it stands for none.
std::optional<Key> csiKey(const Params& p, char final) {
  const unsigned mods = modsOf(p.at(1, 0, 1));
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      return numberedCsiKey(p, final, mods);
    case 'u':
      return codeKey(p.at(0, 0, -1), p.at(0, 1, -1), mods);
    default:
      // The rest, focus (I, O) and mouse (M, m) among them, is no key.
      if (auto key = numbered(kCsiLetterKeys, final)) return withMods(key, mods);
      return withMods(finalLetterKey(final), mods);
  }
}

// CSI ... R is also the cursor position report; xterm's modified F3 is the only key that looks
// like one.
bool isF3(const Params& p) {
  return p.count == 0 || (p.count == 2 && p.at(0, 0, 1) == 1 && p.at(1, 0, 0) >= 2 && p.at(1, 0, 0) <= 16);
}

bool isReplyFinal(const Params& p, char final) {
  switch (final) {
    case 'R':
      return !isF3(p);
    case 'c':
      return p.count > 0;
    case 'n':
    case 't':
    case 'x':
    case 'y':
      return true;
    default:
      return false;
  }
}

// A CSI sequence that is no key stroke: a reply, or something dropped whole.
std::optional<Step> csiNonKey(std::size_t length, const Params& p, std::string_view intermediates,
                              char final) {
  if (length > kMaxSequenceBytes || p.marker == '<') return dropped(length);  // '<': SGR mouse report
  if (p.marker) return replied(length);
  if (!intermediates.empty()) return final == 'y' ? replied(length) : dropped(length);
  if (!p.valid) return dropped(length);
  if (isReplyFinal(p, final)) return replied(length);
  return std::nullopt;
}

Step csiStep(std::size_t length, const Params& p, std::string_view intermediates, char final) {
  if (const std::optional<Step> other = csiNonKey(length, p, intermediates, final)) return *other;
  std::optional<Key> key = csiKey(p, final);
  if (!key) return dropped(length);
  key->release = p.at(1, 1, 1) == 3;
  return keyed(length, *key);
}

// The Linux console's F1 to F5: CSI [ A to CSI [ E.
Step linuxFunctionKey(std::string_view s, bool more) {
  if (s.size() < 4) return more ? needMore() : dropped(3);
  const char f = s[3];
  if (f >= 'A' && f <= 'E') return keyed(4, functionKey(f - 'A' + 1));
  return f >= 0x40 && f <= 0x7E ? dropped(4) : dropped(3);
}

// An X10 mouse report: three raw bytes follow CSI M.
Step x10MouseReport(std::string_view s, bool more) {
  if (s.size() < 6) return more ? needMore() : dropped(s.size());
  return dropped(6);
}

// rxvt's Shift form CSI n $ ends in what is otherwise an intermediate byte; replies that use '$'
// that way carry two parameters.
bool isRxvtShift(std::string_view s, std::size_t at, const Params& p) {
  return at < s.size() && s[at] == '$' && at < kMaxSequenceBytes && !p.marker && p.count == 1 && p.valid &&
         p.at(0, 0, -1) >= 0;
}

std::size_t skipRange(std::string_view s, std::size_t at, char low, char high) {
  while (at < s.size() && s[at] >= low && s[at] <= high) ++at;
  return at;
}

Step parseCsi(std::string_view s, bool more) {
  if (s[2] == '[') return linuxFunctionKey(s, more);
  if (s[2] == 'M') return x10MouseReport(s, more);
  const std::size_t parametersEnd = skipRange(s, 2, 0x30, 0x3F);
  const Params p = parseParams(s.substr(2, parametersEnd - 2));
  if (isRxvtShift(s, parametersEnd, p)) return csiStep(parametersEnd + 1, p, {}, '$');
  const std::size_t finalAt = skipRange(s, parametersEnd, 0x20, 0x2F);
  if (finalAt == s.size()) return more ? needMore() : dropped(finalAt);
  const auto f = static_cast<unsigned char>(s[finalAt]);
  if (f < 0x40 || f > 0x7E) return finalAt == 2 ? notSequence() : dropped(finalAt);
  return csiStep(finalAt + 1, p, s.substr(parametersEnd, finalAt - parametersEnd), static_cast<char>(f));
}

// The keys only SS3 has: the keypad in application mode, and rxvt's Ctrl with the arrows.
constexpr NumberedKey kSs3Keys[] = {
    {'M', namedKey(KeyName::enter)},
    {'I', namedKey(KeyName::tab)},
    {'X', textKey('=')},
    {'a', namedKey(KeyName::up, kCtrl)},
    {'b', namedKey(KeyName::down, kCtrl)},
    {'c', namedKey(KeyName::right, kCtrl)},
    {'d', namedKey(KeyName::left, kCtrl)},
};

std::optional<Key> ss3Key(char f) {
  if (auto k = finalLetterKey(f); k && f != 'G') return k;
  if (auto k = numbered(kSs3Keys, f)) return k;
  static constexpr std::string_view keypad = "*+,-./0123456789";  // SS3 j to SS3 y
  if (f >= 'j' && f <= 'y') return textKey(static_cast<char32_t>(keypad[static_cast<std::size_t>(f - 'j')]));
  return std::nullopt;
}

Step parseSs3(std::string_view s, bool more) {
  std::size_t i = 2;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
  if (i == s.size()) return more ? needMore() : dropped(i);
  const auto f = static_cast<unsigned char>(s[i]);
  if (f < 0x40 || f > 0x7E) return i == 2 ? notSequence() : dropped(i);
  const Params p = parseParams(s.substr(2, i - 2));
  auto key = ss3Key(static_cast<char>(f));
  if (!key) return dropped(i + 1);
  // Older terminals put the modifier alone after SS3: SS3 5 A.
  key->mods |= modsOf(p.count >= 2 ? p.at(1, 0, 1) : p.at(0, 0, 1));
  return keyed(i + 1, *key);
}

// How the bytes at hand are read.
struct Context {
  bool kitty = false;       // the kitty keyboard protocol is on
  bool more = true;         // further bytes may still come; without it every step consumes a byte
  bool repliesDue = false;  // answers to the program's queries may still come
};

// OSC and DCS strings, ended by BEL or ST (ESC \). While answers are due, one of no known kind
// is still a string to its end, never keys.
Step parseString(std::string_view s, const Context& c) {
  const auto first = static_cast<unsigned char>(s[2]);
  const bool replyLike = first >= 0x20 && first <= 0x3F;  // replies start with numbers or '>'
  if (!replyLike && !c.repliesDue) return notSequence();
  for (std::size_t i = 2; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x07) return replied(i + 1);
    if (b == 0x18 || b == 0x1A) return dropped(i + 1);  // CAN and SUB cancel it
    if (b == 0x1B) {
      if (i + 1 == s.size()) break;
      if (s[i + 1] == '\\') return replied(i + 2);
      return dropped(i);  // cut short by another sequence
    }
  }
  return c.more ? needMore() : dropped(s.size());
}

// A sequence begun by ESC [, ESC O, ESC ] or ESC P; notSequence where the bytes do not continue
// one. An introducer that nothing followed is a key (Alt with it), or, while answers are due,
// the start of one cut short.
Step parseIntroduced(std::string_view s, const Context& c) {
  const char kind = s[1];
  if (kind != '[' && kind != 'O' && kind != ']' && kind != 'P') return notSequence();
  if (s.size() == 2) {
    if (c.more) return needMore();
    return c.repliesDue && kind != 'O' ? dropped(2) : notSequence();
  }
  if (kind == '[') return parseCsi(s, c.more);
  if (kind == 'O') return parseSs3(s, c.more);
  return parseString(s, c);
}

Step parseAt(std::string_view s, const Context& c, bool altPrefixAllowed);

// Esc before a key is Alt with that key, except once: Esc Esc is Alt+Esc, never Alt+Alt. Before
// a reply or junk it is the Esc key; while answers are due, a stray byte of one.
Step escBefore(std::string_view s, const Context& c, bool altPrefixAllowed) {
  if (c.kitty || !altPrefixAllowed) return keyed(1, namedKey(KeyName::esc));
  Step next = parseAt(s.substr(1), c, false);
  if (next.length == 0) return next;
  if (!next.key) return c.repliesDue ? dropped(1) : keyed(1, namedKey(KeyName::esc));
  if (c.repliesDue && s[1] == '\x1b') return dropped(1);  // before a whole sequence
  next.key->mods |= kAlt;
  next.length += 1;
  return next;
}

Step parseEscape(std::string_view s, const Context& c, bool altPrefixAllowed) {
  if (s.size() == 1) return c.more ? needMore() : keyed(1, namedKey(KeyName::esc));
  if (const Step seq = parseIntroduced(s, c); !seq.notSequence) return seq;
  return escBefore(s, c, altPrefixAllowed);
}

Step parseAt(std::string_view s, const Context& c, bool altPrefixAllowed) {
  const auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) return parseEscape(s, c, altPrefixAllowed);
  if (b < 0x80) return keyed(1, byteKey(b));
  return parseUtf8(s, c.more);
}

KeyStroke strokeOf(const Key& k) {
  const unsigned mods = k.mods & ~kLocks;
  unsigned held = 0;
  if (mods & kShift) held |= modifier::shift;
  if (mods & kAlt) held |= modifier::alt;
  if (mods & kCtrl) held |= modifier::ctrl;
  if (mods & ~(kShift | kAlt | kCtrl)) held |= modifier::other;
  return {k.named, k.ch, k.fn, held};
}

// A release is no key stroke.
void emit(const Step& step, std::string_view s, std::vector<KeyStroke>& keys,
          std::vector<std::string>* replies) {
  if (step.key && !step.key->release) keys.push_back(strokeOf(*step.key));
  if (step.reply && replies) replies->emplace_back(s.substr(0, step.length));
}

bool repliesDueAt(const KeyParser& d, std::uint64_t ms) { return ms < d.repliesDueUntilMs; }

// What is pending is read as it was when it came: while answers were due, it may be one of them.
Context pendingContext(const KeyParser& d, bool more) {
  return {d.kittyProtocol, more, !d.pending.empty() && repliesDueAt(d, d.pendingSinceMs)};
}

}  // namespace

void parseBytes(KeyParser& d, std::string_view bytes, std::uint64_t nowMs, std::vector<KeyStroke>& keys,
                std::vector<std::string>* replies) {
  parseTimeout(d, nowMs, keys);
  if (bytes.empty()) return;
  Context context = pendingContext(d, true);
  context.repliesDue = context.repliesDue || repliesDueAt(d, nowMs);
  std::string buffer = std::move(d.pending);
  d.pending.clear();
  buffer.append(bytes);
  std::string_view rest(buffer);
  while (!rest.empty()) {
    const Step step = parseAt(rest, context, true);
    if (step.length == 0) break;
    emit(step, rest, keys, replies);
    rest.remove_prefix(step.length);
  }
  if (rest.empty()) return;
  // An overlong sequence keeps its head and its last byte (which may begin its ST), enough to
  // find its end and to know it is too long.
  if (rest.size() > kMaxSequenceBytes) {
    d.pending.assign(rest.substr(0, kMaxSequenceBytes - 1));
    d.pending.push_back(rest.back());
  } else {
    d.pending.assign(rest);
  }
  d.pendingSinceMs = nowMs;
}

void parseTimeout(KeyParser& d, std::uint64_t nowMs, std::vector<KeyStroke>& keys) {
  const auto due = parseDeadline(d);
  if (!due || nowMs < *due) return;
  const Context context = pendingContext(d, false);
  const std::string buffer = std::move(d.pending);
  d.pending.clear();
  std::string_view rest(buffer);
  while (!rest.empty()) {
    const Step step = parseAt(rest, context, true);
    emit(step, rest, keys, nullptr);
    rest.remove_prefix(step.length);
  }
}

std::optional<std::uint64_t> parseDeadline(const KeyParser& d) {
  if (d.pending.empty()) return std::nullopt;
  // What is pending would end as a key (Esc, Alt+O, ...) only when it could also be the start of
  // a sequence; that must be decided quickly. Anything else is a sequence on its way. Such keys
  // are short: Esc or Esc Esc, with at most one byte or one cut character after them. While
  // answers are due, the rest of one may be slow in coming, whatever is pending.
  const Context context = pendingContext(d, false);
  const bool ambiguous = d.pending.size() <= 6 && parseAt(d.pending, context, true).key.has_value();
  const std::uint64_t wait = context.repliesDue ? kReplyTimeoutMs
                             : ambiguous        ? kEscapeTimeoutMs
                                                : kSequenceTimeoutMs;
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  return d.pendingSinceMs > limit - wait ? limit : d.pendingSinceMs + wait;
}

}  // namespace kalbosh
