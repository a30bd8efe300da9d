/*
 * Writes a PlayerRecord as lines of text and reads such text back strictly. Reading goes from
 * linesOf() to versionOf() and on to recordOf(), which passes the lines after the first through
 * the table kLineKinds to their readers, then checks that no figure is missing and that the
 * figures agree. A step that finds a fault throws Failed, which readRecordText() turns into the
 * damaged verdict. The string_views made on the way point into the caller's text, which must stay
 * in place during the reading.
 */
#include "platform/record/record_text.h"

#include <charconv>
#include <set>
#include <vector>

#include "platform/record/challenge_code.h"

namespace kalbosh {

namespace {

constexpr std::string_view kMagic = "kalbosh-record";
constexpr int kLargest = 999999999;

// The return after the switch serves white and also gives a letter for a value outside the enum.
char markLetter(LetterMark mark) {
  switch (mark) {
    case LetterMark::green:
      return 'G';
    case LetterMark::orange:
      return 'O';
    case LetterMark::white:
      break;
  }
  return 'W';
}

// Gives one part more than there are separators, so the result has at least one part, which is why
// words[0] and lines[0] can be used unchecked. Doubled separators leave an empty part: "won  9"
// becomes "won", "" and "9", and fails for having two values.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(by);
    parts.push_back(s.substr(0, at));
    // With no separator left, substr has already taken the whole rest, so this was the last part.
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

std::optional<int> wholeNumber(std::string_view s) {
  // Nine characters at most keep the value within a 32-bit int. "0" passes and "09" does not.
  if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character that is no digit, so `end` has to be compared as well:
  // "12x" yields 12 without an error but stops one character early.
  if (ec != std::errc() || end != s.data() + s.size() || value < 0 || value > kLargest) return std::nullopt;
  return value;
}

std::optional<RowMarks> rowOf(std::string_view s) {
  RowMarks row{};
  if (s.size() != row.size()) return std::nullopt;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (s[i] == 'G')
      row[i] = LetterMark::green;
    else if (s[i] == 'O')
      row[i] = LetterMark::orange;
    else if (s[i] == 'W')
      row[i] = LetterMark::white;
    else
      return std::nullopt;
  }
  return row;
}

}  // namespace

std::string rowLetters(const RowMarks& row) {
  std::string letters;
  for (LetterMark mark : row) letters += markLetter(mark);
  return letters;
}

std::string recordText(const PlayerRecord& r) {
  std::string text = std::string(kMagic) + " " + std::to_string(kRecordTextVersion) + "\n";
  text += "played " + std::to_string(r.played) + "\n";
  text += "won " + std::to_string(r.won) + "\n";
  text += "current-streak " + std::to_string(r.currentStreak) + "\n";
  text += "best-streak " + std::to_string(r.bestStreak) + "\n";
  text += "wins-by-guess";
  for (int n : r.winsByGuess) text += " " + std::to_string(n);
  text += "\nchallenges " + std::to_string(r.challenges) + "\n";
  // The last-game line has to come before its rows, because readLastRow() refuses a row while
  // there is no last game.
  if (r.last) {
    text += std::string("last-game ") + (r.last->outcome == GameOutcome::won ? "won" : "lost") + " " +
            (r.last->challenge ? "challenge" : "ordinary") + " " + challengeCode(r.last->state) + "\n";
    for (const RowMarks& row : r.last->rows) {
      text += "last-row " + rowLetters(row) + "\n";
    }
  }
  return text;
}

namespace {

// What is wrong with a text, thrown from the step that finds it to readRecordText.
struct Failed {
  std::string problem;
};

// One line of a record after the first: its name, its values, and where it stands in the text.
struct RecordLine {
  std::string at;                       // "line N: ", for what is wrong with it
  std::vector<std::string_view> words;  // the name, then its values

  std::string_view name() const { return words[0]; }
  // Being noreturn lets number() use its value after a failed check, and outcomeOf() end without a
  // return.
  [[noreturn]] void fail(const std::string& problem) const { throw Failed{at + problem}; }
  void expectValues(std::size_t count) const {
    // The name is among the words, hence the one more.
    if (words.size() != count + 1) fail("'" + std::string(name()) + "' has the wrong number of values");
  }
  // Values are counted from 1, as words[0] is the name. An index past the end is reported like a
  // malformed number and is not read.
  int number(std::size_t k) const {
    const std::optional<int> n = k < words.size() ? wholeNumber(words[k]) : std::nullopt;
    if (!n) fail("'" + std::string(name()) + "' needs whole numbers");
    return *n;
  }
  int onlyNumber() const {
    expectValues(1);
    return number(1);
  }
};

void readWinsByGuess(const RecordLine& line, PlayerRecord& r) {
  line.expectValues(r.winsByGuess.size());
  for (std::size_t k = 0; k < r.winsByGuess.size(); ++k) r.winsByGuess[k] = line.number(k + 1);
}

GameOutcome outcomeOf(const RecordLine& line, std::string_view word) {
  if (word == "won") return GameOutcome::won;
  if (word == "lost") return GameOutcome::lost;
  line.fail("a last game is won or lost");
}

bool challengeOf(const RecordLine& line, std::string_view word) {
  if (word != "challenge" && word != "ordinary") line.fail("a last game is ordinary or a challenge");
  return word == "challenge";
}

// Only a code as this program writes it: one read in another case is not the text it wrote.
std::uint32_t stateOf(const RecordLine& line, std::string_view code) {
  const std::optional<std::uint32_t> state = challengeState(code);
  if (!state || challengeCode(*state) != code) line.fail("no challenge code");
  return *state;
}

void readLastGame(const RecordLine& line, PlayerRecord& r) {
  line.expectValues(3);
  PlayedGame game;
  game.outcome = outcomeOf(line, line.words[1]);
  game.challenge = challengeOf(line, line.words[2]);
  game.state = stateOf(line, line.words[3]);
  r.last = game;
}

void readLastRow(const RecordLine& line, PlayerRecord& r) {
  line.expectValues(1);
  const std::optional<RowMarks> row = rowOf(line.words[1]);
  if (!row) line.fail("a row is five of G, O and W");
  if (!r.last) line.fail("a row before its last-game");
  // Rows are added one at a time, so testing for equality is enough to keep them within
  // kGuessesAllowed.
  if (r.last->rows.size() == kGuessesAllowed) line.fail("more than six rows");
  r.last->rows.push_back(*row);
}

// What a record holds: each kind of line, how often it comes, and how it is read.
enum class Occurs { once, atMostOnce, perRow };
struct LineKind {
  std::string_view name;
  Occurs occurs;
  void (*read)(const RecordLine& line, PlayerRecord& r);
};

// Drives the reading, the check for repeated lines and the check for missing ones. An entry marked
// `once` makes a text without that line damaged, so adding one also shuts out texts written before
// it, unless the version is dealt with too.
constexpr LineKind kLineKinds[] = {
    {"played", Occurs::once, [](const RecordLine& l, PlayerRecord& r) { r.played = l.onlyNumber(); }},
    {"won", Occurs::once, [](const RecordLine& l, PlayerRecord& r) { r.won = l.onlyNumber(); }},
    {"current-streak", Occurs::once,
     [](const RecordLine& l, PlayerRecord& r) { r.currentStreak = l.onlyNumber(); }},
    {"best-streak", Occurs::once,
     [](const RecordLine& l, PlayerRecord& r) { r.bestStreak = l.onlyNumber(); }},
    {"wins-by-guess", Occurs::once, readWinsByGuess},
    {"challenges", Occurs::once, [](const RecordLine& l, PlayerRecord& r) { r.challenges = l.onlyNumber(); }},
    {"last-game", Occurs::atMostOnce, readLastGame},
    {"last-row", Occurs::perRow, readLastRow},
};

const LineKind* kindOf(std::string_view name) {
  for (const LineKind& kind : kLineKinds)
    if (kind.name == name) return &kind;
  return nullptr;
}

// The lines of a text that ends in a line feed, without it.
std::vector<std::string_view> linesOf(std::string_view text) {
  if (text.size() > kRecordTextLimit) throw Failed{"longer than a record can be"};
  // Must come before back(), which is undefined on an empty view.
  if (text.empty()) throw Failed{"empty"};
  // Catches a text cut off inside a line, whose last number might otherwise pass as a shorter one:
  // "played 12" cut to "played 1".
  if (text.back() != '\n') throw Failed{"it ends in the middle of a line"};
  // Left in place, the last line feed would make split() add an empty line at the end, which
  // readLine() would refuse.
  text.remove_suffix(1);
  return split(text, '\n');
}

int versionOf(std::string_view firstLine) {
  const std::vector<std::string_view> head = split(firstLine, ' ');
  if (head.size() != 2 || head[0] != kMagic) throw Failed{"line 1 is not \"kalbosh-record VERSION\""};
  const std::optional<int> version = wholeNumber(head[1]);
  if (!version || *version < 1) throw Failed{"line 1: the version is no number"};
  return *version;
}

// The line read into `r` by its kind; `seen` the names read so far.
void readLine(const RecordLine& line, std::set<std::string_view>& seen, PlayerRecord& r) {
  const LineKind* kind = kindOf(line.name());
  if (!kind) line.fail("not a part of a record");
  // insert() reports false for a name already there. The name comes from the table; rows skip this
  // test since they may repeat.
  if (kind->occurs != Occurs::perRow && !seen.insert(kind->name).second)
    line.fail("'" + std::string(kind->name) + "' a second time");
  kind->read(line, r);
}

void requireEachFigure(const std::set<std::string_view>& seen) {
  for (const LineKind& kind : kLineKinds)
    if (kind.occurs == Occurs::once && !seen.contains(kind.name))
      throw Failed{"'" + std::string(kind.name) + "' is missing"};
}

PlayerRecord recordOf(const std::vector<std::string_view>& lines) {
  PlayerRecord r;
  std::set<std::string_view> seen;
  for (std::size_t i = 1; i < lines.size(); ++i)
    readLine({"line " + std::to_string(i + 1) + ": ", split(lines[i], ' ')}, seen, r);
  requireEachFigure(seen);
  // Comes last, since the figures can be compared only once all of them have been read.
  if (!consistent(r)) throw Failed{"its figures do not add up"};
  return r;
}

RecordTextReading readingOf(RecordTextReading::Verdict verdict, std::string problem) {
  RecordTextReading reading;
  reading.verdict = verdict;
  reading.problem = std::move(problem);
  return reading;
}

}  // namespace

RecordTextReading readRecordText(std::string_view text) {
  try {
    const std::vector<std::string_view> lines = linesOf(text);
    const int version = versionOf(lines[0]);
    // Decided before the other lines are looked at, because a later format may hold lines that
    // kLineKinds does not know, and these would make it damaged instead of later.
    if (version > kRecordTextVersion)
      return readingOf(RecordTextReading::Verdict::later, "it is of version " + std::to_string(version) +
                                                              ", and this program knows version " +
                                                              std::to_string(kRecordTextVersion));
    RecordTextReading reading = readingOf(RecordTextReading::Verdict::ok, "");
    reading.record = recordOf(lines);
    return reading;
  } catch (const Failed& f) {
    return readingOf(RecordTextReading::Verdict::damaged, f.problem);
  }
}

}  // namespace kalbosh
