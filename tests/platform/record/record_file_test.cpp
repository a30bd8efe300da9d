// The record file: where it lives, a count under its lock, what a kill in the middle of a write
// leaves, and files that are no record set aside with a notice while a new record starts.

#include "platform/record/record_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/record/record_text.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

constexpr LetterMark G = LetterMark::green, W = LetterMark::white;

PlayedGame wonOn(int guesses) {
  PlayedGame game;
  game.outcome = GameOutcome::won;
  for (int i = 1; i < guesses; ++i) game.rows.push_back({G, W, W, W, W});
  game.rows.push_back({G, G, G, G, G});
  return game;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `body` in a child process and hands back its wait status; nothing where the fork or the
// wait failed.
template <typename Body>
std::optional<int> statusOfChild(Body body) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return std::nullopt;
  return status;
}

// A record in a folder of its own, and what the calls on it hand back.
struct RecordFile : ::testing::Test {
  testing::TempDir dir;
  const fs::path path = dir / "record";
  RecordFileResult result;
  std::string error;
};

TEST(RecordFilePath, FollowsTheStateFolderRules) {
  struct Case {
    const char* stateHome;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/s", "/h", fs::path("/s/kalbosh/record")},
      {nullptr, "/h", fs::path("/h/.local/state/kalbosh/record")},
      {"", "/h", fs::path("/h/.local/state/kalbosh/record")},
      {"relative/state", "/h", fs::path("/h/.local/state/kalbosh/record")},  // ignored, as XDG asks
      {"/s", nullptr, fs::path("/s/kalbosh/record")},
      {nullptr, nullptr, std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recordFilePath(c.stateHome, c.home), c.expected)
        << (c.stateHome ? c.stateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST_F(RecordFile, IsMadeWithItsFoldersAndCountsEachGame) {
  const fs::path nested = dir / "state" / "kalbosh" / "record";
  ASSERT_TRUE(readRecordFile(nested, result, error)) << error;
  EXPECT_FALSE(result.found);
  EXPECT_FALSE(fs::exists(dir / "state"));  // a look makes nothing

  ASSERT_TRUE(countIntoRecordFile(nested, wonOn(3), result, error)) << error;
  ASSERT_TRUE(countIntoRecordFile(nested, wonOn(1), result, error)) << error;
  EXPECT_EQ((fs::status(dir / "state").permissions() & fs::perms::all), fs::perms::owner_all);
  ASSERT_TRUE(readRecordFile(nested, result, error)) << error;
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.record.played, 2);
  EXPECT_EQ(result.record.winsByGuess[0], 1);
  EXPECT_EQ(result.record.winsByGuess[2], 1);
  EXPECT_EQ(result.record.currentStreak, 2);
  EXPECT_TRUE(result.notices.empty());
  EXPECT_EQ(namesIn(nested.parent_path()), (std::vector<std::string>{"record", "record.lock"}));
}

// A writer killed (kill -9) once the new record is written and synced, just before its rename:
// the old record stays whole, and the next writer clears away the temporary left and counts.
TEST_F(RecordFile, AWriterKilledBeforeItsRenameLeavesTheOldRecord) {
  ASSERT_TRUE(countIntoRecordFile(path, wonOn(2), result, error)) << error;
  const std::string before = readFile(path);

  const std::optional<int> status = statusOfChild([this] {
    RecordFileResult r;
    std::string e;
    countIntoRecordFile(path, wonOn(5), r, e, [] { ::raise(SIGKILL); });
  });
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(namesIn(dir.path()).size(), 3u);  // the record, its lock, the temporary

  ASSERT_TRUE(countIntoRecordFile(path, wonOn(4), result, error)) << error;
  EXPECT_EQ(result.record.played, 2);
  EXPECT_EQ(result.record.winsByGuess[4], 0);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"record", "record.lock"}));
}

TEST_F(RecordFile, ADamagedOrLaterFileIsSetAsideAndANewRecordStarts) {
  const std::string damaged = "kalbosh-record 1\nplayed 3\nwon 7\n";
  const std::string later = "kalbosh-record 9\nplayed 3\n";
  std::vector<std::string> notices;
  writeText(path, damaged);
  ASSERT_TRUE(countIntoRecordFile(path, wonOn(6), result, error)) << error;
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_NE(result.notices[0].find("is damaged"), std::string::npos) << result.notices[0];
  EXPECT_EQ(result.record.played, 1);
  notices.push_back(result.notices[0]);

  // A second damaged file, and a later one, in the same second: nothing set aside is replaced.
  writeText(path, damaged + "x");
  ASSERT_TRUE(readRecordFile(path, result, error)) << error;
  EXPECT_FALSE(result.found);
  ASSERT_EQ(result.notices.size(), 1u);
  notices.push_back(result.notices[0]);
  writeText(path, later);
  ASSERT_TRUE(countIntoRecordFile(path, wonOn(1), result, error)) << error;
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_NE(result.notices[0].find("is of a later version"), std::string::npos) << result.notices[0];
  notices.push_back(result.notices[0]);
  EXPECT_EQ(result.record.played, 1);  // the record anew after the later file

  std::vector<std::string> kept;
  for (const std::string& name : namesIn(dir.path())) {
    if (name == "record" || name == "record.lock") continue;
    kept.push_back(readFile(dir / name));
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [&](const std::string& n) {
                              return n.find(" " + (dir / name).string() + " ") != std::string::npos;
                            }),
              1)
        << name;
  }
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> expected{damaged, damaged + "x", later};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
}

// A write cut short (a file size limit, as a full disk would): the record stays as it was.
TEST_F(RecordFile, AWriteThatFailsKeepsTheRecordAsItWas) {
  ASSERT_TRUE(countIntoRecordFile(path, wonOn(2), result, error)) << error;
  const std::string before = readFile(path);
  const std::optional<int> status = statusOfChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordFileResult r;
    std::string e;
    const bool written = countIntoRecordFile(path, wonOn(3), r, e);
    ::_exit(written ? 1 : e == path.string() + ": File too large" ? 0 : 2);
  });
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "1: written anyway; 2: another message";
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"record", "record.lock"}));
}

}  // namespace
}  // namespace kalbosh
