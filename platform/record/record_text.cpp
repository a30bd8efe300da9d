#include "platform/record/record_text.h"

#include <charconv>
#include <set>
#include <vector>

#include "platform/record/challenge_code.h"

namespace kalbosh {

namespace {

constexpr std::string_view kMagic = "kalbosh-record";
constexpr int kLargest = 999999999;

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

std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(by);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

std::optional<int> wholeNumber(std::string_view s) {
  if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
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

struct Failed {
  std::string problem;
};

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
  if (r.last) {
    text += std::string("last-game ") + (r.last->outcome == GameOutcome::won ? "won" : "lost") + " " +
            (r.last->challenge ? "challenge" : "ordinary") + " " + challengeCode(r.last->state) + "\n";
    for (const RowMarks& row : r.last->rows) {
      text += "last-row " + rowLetters(row) + "\n";
    }
  }
  return text;
}

RecordTextReading readRecordText(std::string_view text) {
  RecordTextReading reading;
  auto damaged = [&reading](std::string problem) {
    reading.verdict = RecordTextReading::Verdict::damaged;
    reading.problem = std::move(problem);
    return reading;
  };
  if (text.size() > kRecordTextLimit) return damaged("longer than a record can be");
  if (text.empty()) return damaged("empty");
  if (text.back() != '\n') return damaged("it ends in the middle of a line");
  text.remove_suffix(1);
  const std::vector<std::string_view> lines = split(text, '\n');

  const std::vector<std::string_view> head = split(lines[0], ' ');
  if (head.size() != 2 || head[0] != kMagic) return damaged("line 1 is not \"kalbosh-record VERSION\"");
  const std::optional<int> version = wholeNumber(head[1]);
  if (!version || *version < 1) return damaged("line 1: the version is no number");
  if (*version > kRecordTextVersion) {
    reading.verdict = RecordTextReading::Verdict::later;
    reading.problem = "it is of version " + std::to_string(*version) + ", and this program knows version " +
                      std::to_string(kRecordTextVersion);
    return reading;
  }

  PlayerRecord r;
  std::set<std::string_view> seen;
  try {
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::string at = "line " + std::to_string(i + 1) + ": ";
      const std::vector<std::string_view> words = split(lines[i], ' ');
      const std::string_view name = words[0];
      if (name != "last-row" && !seen.insert(name).second)
        throw Failed{at + "'" + std::string(name) + "' a second time"};
      auto number = [&](std::size_t k) {
        const std::optional<int> n = k < words.size() ? wholeNumber(words[k]) : std::nullopt;
        if (!n) throw Failed{at + "'" + std::string(name) + "' needs whole numbers"};
        return *n;
      };
      auto expect = [&](std::size_t count) {
        if (words.size() != count + 1)
          throw Failed{at + "'" + std::string(name) + "' has the wrong number of values"};
      };
      if (name == "played" || name == "won" || name == "current-streak" || name == "best-streak" ||
          name == "challenges") {
        expect(1);
        const int n = number(1);
        (name == "played"           ? r.played
         : name == "won"            ? r.won
         : name == "current-streak" ? r.currentStreak
         : name == "best-streak"    ? r.bestStreak
                                    : r.challenges) = n;
      } else if (name == "wins-by-guess") {
        expect(r.winsByGuess.size());
        for (std::size_t k = 0; k < r.winsByGuess.size(); ++k) r.winsByGuess[k] = number(k + 1);
      } else if (name == "last-game") {
        expect(3);
        PlayedGame game;
        if (words[1] == "won")
          game.outcome = GameOutcome::won;
        else if (words[1] == "lost")
          game.outcome = GameOutcome::lost;
        else
          throw Failed{at + "a last game is won or lost"};
        if (words[2] != "challenge" && words[2] != "ordinary")
          throw Failed{at + "a last game is ordinary or a challenge"};
        game.challenge = words[2] == "challenge";
        const std::optional<std::uint32_t> state = challengeState(words[3]);
        if (!state || challengeCode(*state) != words[3]) throw Failed{at + "no challenge code"};
        game.state = *state;
        r.last = game;
      } else if (name == "last-row") {
        expect(1);
        const std::optional<RowMarks> row = rowOf(words[1]);
        if (!row) throw Failed{at + "a row is five of G, O and W"};
        if (!r.last) throw Failed{at + "a row before its last-game"};
        if (r.last->rows.size() == kGuessesAllowed) throw Failed{at + "more than six rows"};
        r.last->rows.push_back(*row);
      } else {
        throw Failed{at + "not a part of a record"};
      }
    }
  } catch (const Failed& f) {
    return damaged(f.problem);
  }
  for (const char* name : {"played", "won", "current-streak", "best-streak", "wins-by-guess", "challenges"})
    if (!seen.contains(name)) return damaged(std::string("'") + name + "' is missing");
  if (!consistent(r)) return damaged("its figures do not add up");
  reading.verdict = RecordTextReading::Verdict::ok;
  reading.record = std::move(r);
  return reading;
}

}  // namespace kalbosh
