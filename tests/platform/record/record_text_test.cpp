// The record's text: a record comes back as it was written, the result to share is exactly its
// squares, and a text that is no record, or one of a later version, is told apart from a record.

#include "platform/record/record_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/record/challenge_code.h"
#include "platform/record/record_summary.h"
#include "platform/record/share_text.h"

namespace kalbosh {
namespace {

constexpr LetterMark G = LetterMark::green, O = LetterMark::orange, W = LetterMark::white;

PlayedGame wonOnFour() {
  PlayedGame game;
  game.outcome = GameOutcome::won;
  game.rows = {{W, O, W, W, W}, {G, W, O, W, W}, {G, G, W, G, W}, {G, G, G, G, G}};
  game.challenge = true;
  game.state = 0x58F542;
  return game;
}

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
  lost.last->rows = std::vector<RowMarks>(6, RowMarks{O, W, W, G, W});
  for (const PlayerRecord& r : {PlayerRecord{}, someRecord(), lost}) {
    const RecordTextReading back = readRecordText(recordText(r));
    ASSERT_EQ(back.verdict, RecordTextReading::Verdict::ok) << back.problem;
    EXPECT_EQ(recordText(back.record), recordText(r));
    EXPECT_EQ(back.record.last.has_value(), r.last.has_value());
  }
  // Any order of the lines, the rows kept in theirs.
  const std::string shuffled =
      "kalbosh-record 1\nchallenges 1\nlast-game won challenge " + challengeCode(0x58F542) +
      "\nlast-row WOWWW\nlast-row GWOWW\nlast-row GGWGW\nlast-row GGGGG\nwins-by-guess 0 1 3 3 2 0\n"
      "best-streak 5\ncurrent-streak 3\nwon 9\nplayed 12\n";
  EXPECT_EQ(recordText(readRecordText(shuffled).record), recordText(someRecord()));
}

TEST(RecordText, TellsALaterVersionFromADamagedText) {
  const std::string good = recordText(someRecord());
  const RecordTextReading later = readRecordText("kalbosh-record 2\nwhatever it holds\n");
  EXPECT_EQ(later.verdict, RecordTextReading::Verdict::later);
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::string damaged[] = {
      "",
      good.substr(0, good.size() - 1),  // cut in the middle of its last line
      good.substr(0, 40),
      replaced("kalbosh-record 1", "kalbosh-record x"),
      replaced("kalbosh-record 1", "kalbosh-record 0"),
      replaced("kalbosh-record 1", "other-record 1"),
      replaced("played 12", "played -12"),
      replaced("played 12", "played 1e3"),
      replaced("played 12", "played 012"),
      replaced("played 12", "played 1234567890"),
      replaced("played 12\n", ""),                                         // a figure missing
      replaced("won 9\n", "won 9\nwon 9\n"),                               // a figure twice
      replaced("won 9", "won 13"),                                         // more won than played
      replaced("wins-by-guess 0 1 3 3 2 0", "wins-by-guess 0 1 3 3 2 1"),  // not adding up to the won
      replaced("wins-by-guess 0 1 3 3 2 0", "wins-by-guess 0 1 3 3 2"),
      replaced("current-streak 3", "current-streak 6"),  // beyond the best
      replaced("last-row GGGGG\n", ""),                  // a won game whose last row is not all green
      replaced("last-row WOWWW", "last-row WOXWW"),
      replaced("last-row WOWWW", "last-row WOWWWW"),
      replaced("last-game won", "last-game drawn"),
      replaced("challenge " + challengeCode(0x58F542), "challenge CBBBBBB"),
      replaced("last-game won challenge", "last-game won friendly"),
      good + "last-row GGGGG\nlast-row GGGGG\nlast-row GGGGG\n",  // seven rows
      good + "colour blue\n",
      good + "\n",
      "kalbosh-record 1\nlast-row GGGGG\n" + good.substr(17),  // a row before its game
      good + std::string(kRecordTextLimit, '#'),
      std::string("\0\0\0\0", 4),
  };
  for (const std::string& text : damaged) {
    const RecordTextReading reading = readRecordText(text);
    EXPECT_EQ(reading.verdict, RecordTextReading::Verdict::damaged) << text;
    EXPECT_FALSE(reading.problem.empty());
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
  EXPECT_NE(shareText(wonOnFour(), ShareColours::contrast)
                .find("\U0001F7E6\U0001F7E6\U0001F7E6\U0001F7E6\U0001F7E6\n"),
            std::string::npos);
  PlayedGame lost;
  lost.outcome = GameOutcome::lost;
  lost.rows = std::vector<RowMarks>(6, RowMarks{W, W, W, W, O});
  const std::string text = shareText(lost);
  EXPECT_EQ(text.substr(0, 13), "Kalbosh X/6\n\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST(RecordSummary, TheFiguresInOneLineRoundTheShareWon) {
  PlayerRecord r = someRecord();
  EXPECT_EQ(recordFiguresLine(r), "12 played, 75% won, streak 3 (best 5)");
  r.played = 3;
  r.won = 2;
  r.winsByGuess = {0, 1, 1, 0, 0, 0};
  r.currentStreak = 1;
  r.bestStreak = 2;
  EXPECT_EQ(recordFiguresLine(r), "3 played, 67% won, streak 1 (best 2)");
  EXPECT_EQ(recordFiguresLine(PlayerRecord{}), "");
}

}  // namespace
}  // namespace kalbosh
