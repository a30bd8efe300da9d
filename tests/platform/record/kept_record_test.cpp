// A program's sitting of the record: the figures a host follows as games count, the file written
// by the end, a game left after a scored row counted at the end, a code that is not ours.

#include "platform/record/kept_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/record/challenge_code.h"
#include "platform/record/record_file.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

constexpr RowMarks kWhite{};
constexpr RowMarks kGreen{LetterMark::green, LetterMark::green, LetterMark::green, LetterMark::green,
                          LetterMark::green};

TEST(KeptRecord, AHostFollowsTheFiguresAsGamesCount) {
  testing::TempDir dir;
  const auto path = dir / "record";
  RecordFileResult before;
  std::string error;
  PlayedGame earlier;
  earlier.outcome = GameOutcome::won;
  earlier.rows = {kGreen};
  ASSERT_TRUE(countIntoRecordFile(path, earlier, before, error)) << error;

  KeptRecord record(path);
  std::vector<int> played;
  record.follow([&played](const PlayerRecord& r) { played.push_back(r.played); });
  GameObserver& observer = *record.observer();
  observer.gameStarted(0x58F500, false);
  observer.rowScored(1, "SHEET", kWhite);
  observer.rowScored(2, "SHIRT", kGreen);
  observer.gameWon(2);
  observer.gameStarted(0x123456, false);
  observer.rowScored(1, "AAAAA", kWhite);  // then the player leaves
  record.finish();
  EXPECT_EQ(played, (std::vector<int>{2}));  // the left game is counted at the end, not shown
  EXPECT_TRUE(record.counted());
  ASSERT_TRUE(record.record());
  EXPECT_EQ(record.record()->played, 3);
  EXPECT_EQ(record.record()->currentStreak, 0);
  EXPECT_TRUE(record.messages().empty());
}

TEST(KeptRecord, KeptNowhereHasNoObserver) {
  KeptRecord record(std::nullopt);
  EXPECT_EQ(record.observer(), nullptr);
  record.finish();
  EXPECT_FALSE(record.counted());
  EXPECT_FALSE(record.record());
}

TEST(KeptRecord, ACodeNotOursIsOneLineWithItsBytesShown) {
  std::string message;
  EXPECT_EQ(challengeFromOption(challengeCode(0x58F500), message), 0x58F500u);
  EXPECT_EQ(message, "");
  EXPECT_EQ(challengeFromOption("SH\nIRT", message), std::nullopt);
  EXPECT_EQ(message, "the challenge code 'SH\\x0AIRT' is not one of ours; playing an ordinary game");
}

}  // namespace
}  // namespace kalbosh
