// The record's text: a record comes back as it was written, the result to share is exactly its
// squares, and a text that is no record, or one of a later version, is told apart from a record.

#include "platform/record/record_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/record/challenge_code.h"
#include "platform/record/record_summary.h"
#include "platform/record/share_text.h"

namespace kalbosh {
namespace {

// Pins the record's text format from both sides, writer and reader, then the two things drawn from
// a record for people: the result to share and the line of figures. One hand-made win and one
// record holding it feed nearly all the tests. The damage cases are made by editing that record's
// own text, so each verdict and message belongs to one small change. Messages are compared whole,
// line number included.
constexpr LetterMark G = LetterMark::green, O = LetterMark::orange, W = LetterMark::white;

// The last row is all green because a won game must end that way to be read back; the four rows
// give the 4/6 of the shared result.
PlayedGame wonOnFour() {
  PlayedGame game;
  game.outcome = GameOutcome::won;
  game.rows = {{W, O, W, W, W}, {G, W, O, W, W}, {G, G, W, G, W}, {G, G, G, G, G}};
  game.challenge = true;
  game.state = 0x58F542;
  return game;
}

// The figures have to agree with each other or the reader refuses them: the wins by guess
// 0+1+3+3+2+0 make the 9 won, 9 is within 12 played, and the streak of 3 is within the best of 5.
PlayerRecord someRecord() {
  PlayerRecord r;
  r.played = 12;
  r.won = 9;
  r.currentStreak = 3;
  r.bestStreak = 5;
  r.winsByGuess = {0, 1, 3, 3, 2, 0};
  r.challenges = 1;
  r.last = wonOnFour();
  return r;
}

// Spelt out by hand, since a change made to writer and reader alike would still pass the round
// trip below.
TEST(RecordText, IsTheDocumentedLines) {
  EXPECT_EQ(recordText(someRecord()),
            "kalbosh-record 1\nplayed 12\nwon 9\ncurrent-streak 3\nbest-streak 5\nwins-by-guess 0 1 3 3 2 0\n"
            "challenges 1\nlast-game won challenge " +
                challengeCode(0x58F542) +
                "\nlast-row WOWWW\nlast-row GWOWW\nlast-row GGWGW\nlast-row GGGGG\n");
}

TEST(RecordText, ComesBackAsWritten) {
  PlayerRecord lost = someRecord();
  lost.currentStreak = 0;
  lost.last->outcome = GameOutcome::lost;
  lost.last->challenge = false;
  // Six rows with none all green, as a lost game has; the streak is 0 to match.
  lost.last->rows = std::vector<RowMarks>(6, RowMarks{O, W, W, G, W});
  for (const PlayerRecord& r : {PlayerRecord{}, someRecord(), lost}) {
    const RecordTextReading back = readRecordText(recordText(r));
    ASSERT_EQ(back.verdict, RecordTextReading::Verdict::ok) << back.problem;
    // Records are compared through their text, so only what the text carries is checked.
    EXPECT_EQ(recordText(back.record), recordText(r));
    EXPECT_EQ(back.record.last.has_value(), r.last.has_value());
  }
  // Any order of the lines, the rows kept in theirs.
  const std::string shuffled =
      "kalbosh-record 1\nchallenges 1\nlast-game won challenge " + challengeCode(0x58F542) +
      "\nlast-row WOWWW\nlast-row GWOWW\nlast-row GGWGW\nlast-row GGGGG\nwins-by-guess 0 1 3 3 2 0\n"
      "best-streak 5\ncurrent-streak 3\nwon 9\nplayed 12\n";
  // Written again, the shuffled lines come out in the usual order, so the texts can be compared
  // directly.
  EXPECT_EQ(recordText(readRecordText(shuffled).record), recordText(someRecord()));
}

TEST(RecordText, TellsALaterVersionFromADamagedText) {
  const std::string good = recordText(someRecord());
  // The second line would be damage in version 1, so the version has to be judged before the rest
  // is read.
  const RecordTextReading later = readRecordText("kalbosh-record 2\nwhatever it holds\n");
  EXPECT_EQ(later.verdict, RecordTextReading::Verdict::later);
  EXPECT_EQ(later.problem, "it is of version 2, and this program knows version 1");
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    // Only the first match is changed. A text that is not found makes replace throw, so a misspelt
    // case fails instead of passing the good text on.
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  std::string lowerCode = challengeCode(0x58F542);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : lowerCode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Damaged {
    std::string text;
    std::string problem;
  };
  // The order of the reader's checks shows here: the text over the limit also lacks its final
  // newline, yet its length is what gets reported. The four zero bytes are given with their
  // length, as a plain literal would stop at the first and be the empty case again.
  std::vector<Damaged> damaged = {
      {"", "empty"},
      {good.substr(0, good.size() - 1), "it ends in the middle of a line"},  // cut in its last line
      {good.substr(0, 40), "it ends in the middle of a line"},
      {std::string("\0\0\0\0", 4), "it ends in the middle of a line"},
      {good + std::string(kRecordTextLimit, '#'), "longer than a record can be"},
      {replaced("kalbosh-record 1", "kalbosh-record x"), "line 1: the version is no number"},
      {replaced("kalbosh-record 1", "kalbosh-record 0"), "line 1: the version is no number"},
      {replaced("kalbosh-record 1", "kalbosh-record 01"), "line 1: the version is no number"},
      {replaced("kalbosh-record 1", "other-record 1"), "line 1 is not \"kalbosh-record VERSION\""},
      {replaced("kalbosh-record 1", "kalbosh-record 1 1"), "line 1 is not \"kalbosh-record VERSION\""},
      {replaced("played 12", "played -12"), "line 2: 'played' needs whole numbers"},
      {replaced("played 12", "played 1e3"), "line 2: 'played' needs whole numbers"},
      {replaced("played 12", "played 012"), "line 2: 'played' needs whole numbers"},
      {replaced("played 12", "played 1234567890"), "line 2: 'played' needs whole numbers"},
      {replaced("played 12", "played 12 12"), "line 2: 'played' has the wrong number of values"},
      {replaced("played 12", "played"), "line 2: 'played' has the wrong number of values"},
      {replaced("won 9\n", "won 9\nwon 9\n"), "line 4: 'won' a second time"},
      {replaced("won 9", "won 13"), "its figures do not add up"},  // more won than played
      {replaced("wins-by-guess 0 1 3 3 2 0", "wins-by-guess 0 1 3 3 2 1"),
       "its figures do not add up"},  // not adding up to the won
      {replaced("wins-by-guess 0 1 3 3 2 0", "wins-by-guess 0 1 3 3 2"),
       "line 6: 'wins-by-guess' has the wrong number of values"},
      {replaced("wins-by-guess 0 1 3 3 2 0", "wins-by-guess 0 1 3 x 2 0"),
       "line 6: 'wins-by-guess' needs whole numbers"},
      {replaced("current-streak 3", "current-streak 6"), "its figures do not add up"},  // beyond the best
      {replaced("last-row GGGGG\n", ""), "its figures do not add up"},  // a win whose last row is not green
      {replaced("last-row WOWWW", "last-row WOXWW"), "line 9: a row is five of G, O and W"},
      {replaced("last-row WOWWW", "last-row WOWWWW"), "line 9: a row is five of G, O and W"},
      {replaced("last-row WOWWW", "last-row WOWWW W"), "line 9: 'last-row' has the wrong number of values"},
      {replaced("last-game won", "last-game drawn"), "line 8: a last game is won or lost"},
      {replaced("last-game won challenge", "last-game won friendly"),
       "line 8: a last game is ordinary or a challenge"},
      {replaced("challenge " + challengeCode(0x58F542), "challenge CBBBBBB"), "line 8: no challenge code"},
      {replaced(challengeCode(0x58F542), lowerCode),
       "line 8: no challenge code"},  // read, but not as written
      {replaced(" " + challengeCode(0x58F542), ""), "line 8: 'last-game' has the wrong number of values"},
      {replaced("last-game", "last-game won ordinary " + challengeCode(1) + "\nlast-game"),
       "line 9: 'last-game' a second time"},
      {good + "last-row GGGGG\nlast-row GGGGG\nlast-row GGGGG\n", "line 15: more than six rows"},
      {good + "colour blue\n", "line 13: not a part of a record"},
      {good + "\n", "line 13: not a part of a record"},
      {"kalbosh-record 1\nlast-row GGGGG\n" + good.substr(17), "line 2: a row before its last-game"},
  };
  // Each figure is needed, and needs a number.
  for (const std::string name :
       {"played", "won", "current-streak", "best-streak", "wins-by-guess", "challenges"}) {
    // The newline in front keeps "won" from matching inside the last-game line; adding 1 steps
    // past it. For "played" the line starts at 17, its values at 24 and the next line at 27.
    const std::size_t at = good.find("\n" + name + " ") + 1;  // where its line starts
    const std::size_t values = at + name.size() + 1;
    const std::size_t end = good.find('\n', at) + 1;
    const auto lineNumber =
        std::count(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    damaged.push_back({good.substr(0, at) + good.substr(end), "'" + name + "' is missing"});
    // Only the first value becomes x, so wins-by-guess keeps its six values and fails on the
    // number, not on the count.
    damaged.push_back({good.substr(0, values) + "x" + good.substr(good.find_first_of(" \n", values)),
                       "line " + std::to_string(lineNumber) + ": '" + name + "' needs whole numbers"});
  }
  for (const Damaged& d : damaged) {
    const RecordTextReading reading = readRecordText(d.text);
    EXPECT_EQ(reading.verdict, RecordTextReading::Verdict::damaged) << d.text;
    EXPECT_EQ(reading.problem, d.problem) << d.text;
  }
}

TEST(ShareText, IsTheSquaresOfTheRowsWithNoLetter) {
  EXPECT_EQ(shareText(wonOnFour()),
            "Kalbosh 4/6\n\n"
            "\u2B1C\U0001F7E7\u2B1C\u2B1C\u2B1C\n"
            "\U0001F7E9\u2B1C\U0001F7E7\u2B1C\u2B1C\n"
            "\U0001F7E9\U0001F7E9\u2B1C\U0001F7E9\u2B1C\n"
            "\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\n");
  // The contrast colours show right place in dark teal: a blue square; wrong place stays orange.
  EXPECT_EQ(shareText(wonOnFour(), ShareColours::contrast).substr(0, 30),
            "Kalbosh 4/6\n\n\u2B1C\U0001F7E7\u2B1C\u2B1C\u2B1C\n");
  // The winning row, five blue squares in place of green.
  EXPECT_NE(shareText(wonOnFour(), ShareColours::contrast)
                .find("\U0001F7E6\U0001F7E6\U0001F7E6\U0001F7E6\U0001F7E6\n"),
            std::string::npos);
  PlayedGame lost;
  lost.outcome = GameOutcome::lost;
  lost.rows = std::vector<RowMarks>(6, RowMarks{W, W, W, W, O});
  const std::string text = shareText(lost);
  EXPECT_EQ(text.substr(0, 13), "Kalbosh X/6\n\n");
  // Two newlines from the heading and one for each of the six rows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST(RecordSummary, TheFiguresInOneLineRoundTheShareWon) {
  PlayerRecord r = someRecord();
  EXPECT_EQ(recordFiguresLine(r), "12 played, 75% won, streak 3 (best 5)");
  r.played = 3;
  // 2 of 3 is 66.67%, which rounds to 67 where cutting off would give 66.
  r.won = 2;
  r.winsByGuess = {0, 1, 1, 0, 0, 0};
  r.currentStreak = 1;
  r.bestStreak = 2;
  EXPECT_EQ(recordFiguresLine(r), "3 played, 67% won, streak 1 (best 2)");
  // With nothing played there is no share to work out, and the line is empty.
  EXPECT_EQ(recordFiguresLine(PlayerRecord{}), "");
}

}  // namespace
}  // namespace kalbosh
