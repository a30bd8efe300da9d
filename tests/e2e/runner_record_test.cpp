// The record as the headless runner keeps it in a file its script names, run after run: the
// counting rules as one table of sittings on one file, two programs counting at once, a kill in
// the middle of a write, files that are no record, and the challenge codes with their games.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/record/challenge_code.h"
#include "platform/record/record_text.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_dir.h"

namespace kalbosh {
namespace {

namespace fs = std::filesystem;
using testing::quoted;
using testing::readFile;

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome runScript(const testing::TempDir& dir, const std::string& script, const std::string& options = "") {
  static int count = 0;
  const fs::path file = dir / ("run" + std::to_string(++count) + ".script");
  std::ofstream(file) << script;
  const testing::CommandOutcome r =
      testing::runIn(KALBOSH_PICTURE_DIR, quoted(KALBOSH_HEADLESS_BIN) + " " + options + " " + quoted(file) +
                                              " 2>" + quoted(dir / "err"));
  return {r.status, r.out, readFile(dir / "err")};
}

// A sitting at noon and a half second, whose first game's word is SHIRT: the title, then each
// guess scored, then `end` (Esc, or nothing for the script's own end).
std::string sitting(const fs::path& record, const std::vector<std::string>& guesses, const std::string& end) {
  std::string s = "clock 12:00:00.50\nrecord " + record.string() + "\nkey Enter\nidle\n";
  for (const std::string& g : guesses) s += "type " + g + "\nkey Enter\nidle\n";
  return s + end;
}

std::vector<std::string> wrongThen(int wrong, const std::string& last) {
  const char* words[] = {"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee", "fffff"};
  std::vector<std::string> g(words, words + wrong);
  if (!last.empty()) g.push_back(last);
  return g;
}

// The figures of the record text, line by line, without its last game.
std::string figures(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("last-", 0) != 0 && line.rfind("kalbosh-record", 0) != 0) out += line + "\n";
  return out;
}

std::string figureLines(int played, int won, int streak, int best, const std::string& byGuess,
                        int challenges = 0) {
  return "played " + std::to_string(played) + "\nwon " + std::to_string(won) + "\ncurrent-streak " +
         std::to_string(streak) + "\nbest-streak " + std::to_string(best) + "\nwins-by-guess " + byGuess +
         "\nchallenges " + std::to_string(challenges) + "\n";
}

std::string lastGameLine(const std::string& text) {
  const std::size_t at = text.find("last-game ");
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// Each sitting is a run of its own on the same file, so the streaks run across sittings.
TEST(RunnerRecord, CountsByTheRulesAcrossSittings) {
  testing::TempDir dir;
  const fs::path record = dir / "state" / "record";
  struct Case {
    const char* what;
    std::vector<std::string> guesses;
    std::string end;
    std::string expected;  // the figures after it
    std::string lastGame;  // the start of the last-game line after it
  };
  const Case cases[] = {
      {"won on guess 1", wrongThen(0, "shirt"), "", figureLines(1, 1, 1, 1, "1 0 0 0 0 0"), "last-game won"},
      {"won on guess 2", wrongThen(1, "shirt"), "", figureLines(2, 2, 2, 2, "1 1 0 0 0 0"), "last-game won"},
      {"won on guess 3", wrongThen(2, "shirt"), "", figureLines(3, 3, 3, 3, "1 1 1 0 0 0"), "last-game won"},
      {"won on guess 4", wrongThen(3, "shirt"), "", figureLines(4, 4, 4, 4, "1 1 1 1 0 0"), "last-game won"},
      {"won on guess 5", wrongThen(4, "shirt"), "", figureLines(5, 5, 5, 5, "1 1 1 1 1 0"), "last-game won"},
      {"won on guess 6", wrongThen(5, "shirt"), "", figureLines(6, 6, 6, 6, "1 1 1 1 1 1"), "last-game won"},
      {"lost", wrongThen(6, ""), "", figureLines(7, 6, 0, 6, "1 1 1 1 1 1"), "last-game lost"},
      {"won after the loss", wrongThen(0, "shirt"), "", figureLines(8, 7, 1, 6, "2 1 1 1 1 1"),
       "last-game won"},
      {"left with Esc before a scored row",
       {},
       "key Esc\nidle\n",
       figureLines(8, 7, 1, 6, "2 1 1 1 1 1"),
       "last-game won"},
      {"left from the title", {}, "key Esc\n", figureLines(8, 7, 1, 6, "2 1 1 1 1 1"), "last-game won"},
      {"left with Esc after a scored row", wrongThen(1, ""), "key Esc\nidle\n",
       figureLines(9, 7, 0, 6, "2 1 1 1 1 1"), "last-game won"},
      {"won again", wrongThen(2, "shirt"), "", figureLines(10, 8, 1, 6, "2 1 2 1 1 1"), "last-game won"},
      {"left at the script's end after a scored row", wrongThen(3, ""), "",
       figureLines(11, 8, 0, 6, "2 1 2 1 1 1"), "last-game won"},
      {"left at the script's end before a scored row",
       {},
       "type shi\n",
       figureLines(11, 8, 0, 6, "2 1 2 1 1 1"),
       "last-game won"},
  };
  for (const Case& c : cases) {
    std::string script = sitting(record, c.guesses, c.end);
    if (c.what == std::string("left from the title"))
      script = "record " + record.string() + "\nkey Esc\nidle\n";
    const Outcome r = runScript(dir, script);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    const std::string text = readFile(record);
    EXPECT_EQ(figures(text), c.expected) << c.what;
    EXPECT_EQ(lastGameLine(text).substr(0, c.lastGame.size()), c.lastGame) << c.what;
  }
  // The last game won, on guess 3: its rows as the board marked them, the last all right place.
  EXPECT_NE(readFile(record).find("last-row WWWWW\nlast-row WWWWW\nlast-row GGGGG\n"), std::string::npos)
      << readFile(record);
  EXPECT_EQ(readRecordText(readFile(record)).verdict, RecordTextReading::Verdict::ok);
}

TEST(RunnerRecord, PrintsTheRecordAndTheShareOfTheGameInPlay) {
  testing::TempDir dir;
  const fs::path record = dir / "record";
  const Outcome r = runScript(dir, "record\n" + sitting(record, {"sheet", "shirt"}, "record\nshare\n"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string code = challengeCode(0x58F500);  // the generator after the reseed at 12:00:00.50
  EXPECT_EQ(r.out, "record none\nrecord\n" + readFile(record) +
                       "share\nKalbosh 2/6\n\n\U0001F7E9\U0001F7E9\u2B1C\u2B1C\U0001F7E9\n"
                       "\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\ncode " +
                       code + "\nrunning\n");
  const Outcome contrast =
      runScript(dir, sitting(dir / "other", {"sheet", "shirt"}, "share\n"), "--contrast-colours");
  EXPECT_NE(contrast.out.find("\U0001F7E6\U0001F7E6\u2B1C\u2B1C\U0001F7E6\n"), std::string::npos)
      << contrast.out;
}

// Many short runs on one file at once, each a won game: none is lost to another's write.
TEST(RunnerRecord, ProgramsCountingAtOnceLoseNoGame) {
  testing::TempDir dir;
  const fs::path record = dir / "record";
  std::ofstream(dir / "won.script") << sitting(record, {"shirt"}, "");
  constexpr int kWriters = 8, kRuns = 6;
  std::string command;
  for (int w = 0; w < kWriters; ++w) {
    command += "( for i in 1 2 3 4 5 6; do " + quoted(KALBOSH_HEADLESS_BIN) + " " +
               quoted(dir / "won.script") + " >/dev/null || echo failed; done ) & ";
  }
  const testing::CommandOutcome r = testing::runIn(KALBOSH_PICTURE_DIR, command + "wait");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(figures(readFile(record)),
            figureLines(kWriters * kRuns, kWriters * kRuns, kWriters * kRuns, kWriters * kRuns,
                        std::to_string(kWriters * kRuns) + " 0 0 0 0 0"));
}

// Runs killed (kill -9) at moments spread over their whole length, again and again: the file is
// always a whole record, the one before the run or the one after it.
TEST(RunnerRecord, AKilledRunLeavesTheOldRecordOrTheNew) {
  testing::TempDir dir;
  const fs::path record = dir / "record";
  const fs::path script = dir / "won.script";
  std::ofstream(script) << sitting(record, {"shirt"}, "");
  std::mt19937 random(27);
  int played = 0;
  for (int i = 0; i < 30; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(KALBOSH_HEADLESS_BIN, KALBOSH_HEADLESS_BIN, "--pictures", KALBOSH_PICTURE_DIR, script.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string text = readFile(record);
    if (text.empty() && played == 0) continue;  // killed before its first write
    const RecordTextReading reading = readRecordText(text);
    ASSERT_EQ(reading.verdict, RecordTextReading::Verdict::ok) << text;
    ASSERT_TRUE(reading.record.played == played || reading.record.played == played + 1) << text;
    played = reading.record.played;
  }
  // Whatever a kill left behind, the next run clears it away and counts.
  const Outcome r = runScript(dir, sitting(record, {"shirt"}, ""));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readRecordText(readFile(record)).record.played, played + 1);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "record" || name == "record.lock" || name.ends_with(".script") || name == "err")
        << name;
  }
}

TEST(RunnerRecord, AFileThatIsNoRecordIsSetAsideWithALine) {
  testing::TempDir dir;
  const fs::path record = dir / "record";
  for (const std::string& before : {std::string("played 3\n"), std::string("kalbosh-record 7\nplayed 3\n")}) {
    std::ofstream(record) << before;
    const Outcome r = runScript(dir, sitting(record, {"shirt"}, ""));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readRecordText(readFile(record)).record.played, 1);
    const bool later = before.find('7') != std::string::npos;
    const std::string prefix = "kalbosh-headless: the record " + record.string() +
                               (later ? " is of a later version" : " is damaged");
    ASSERT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::size_t kept = r.err.find("it is kept as ");
    ASSERT_NE(kept, std::string::npos) << r.err;
    const std::string aside = r.err.substr(kept + 14, r.err.find(" and a new record starts") - kept - 14);
    EXPECT_EQ(readFile(aside), before) << aside;
  }
}

// The word of a sitting's first game, as its loss shows it, from a script up to its guess field.
std::string lostWord(const testing::TempDir& dir, const std::string& toGuessField,
                     std::string* code = nullptr) {
  std::string script = toGuessField;
  for (int i = 0; i < 6; ++i)
    script += "type qqqqq\nkey Enter\n" + std::string(i < 5 ? "idle\n" : "wait 3000\n");
  script += "screen\nshare\n";
  const Outcome r = runScript(dir, script);
  const std::size_t at = r.out.find("THE WORD WAS \"");
  if (at == std::string::npos) return "";
  if (code) {
    const std::size_t c = r.out.find("\ncode ");
    *code = c == std::string::npos ? "" : r.out.substr(c + 6, kChallengeCodeLength);
  }
  return r.out.substr(at + 14, 5);
}

TEST(RunnerRecord, AChallengePlaysItsSittingsFirstWordThenTheClockAgain) {
  testing::TempDir dir;
  std::string code;
  const std::string word = lostWord(dir, "clock 07:31:15.27\nkey Enter\nidle\n", &code);
  ASSERT_EQ(word.size(), 5u);
  ASSERT_EQ(code.size(), kChallengeCodeLength);
  // Another time of day, and so another word, but the challenge's.
  EXPECT_NE(lostWord(dir, "clock 12:00:00.50\nkey Enter\nidle\n"), word);
  EXPECT_EQ(lostWord(dir, "clock 12:00:00.50\nchallenge " + code + "\nkey Enter\nidle\n"), word);
  EXPECT_EQ(lostWord(dir, "clock 12:00:00.50\nchallenge " + code + "\nkey Enter\nidle\n"),
            word);  // every time

  // Won on its first guess; the record marks it; the next game is the clock's again.
  const fs::path record = dir / "record";
  const Outcome r =
      runScript(dir, "clock 12:00:00.50\nrecord " + record.string() + "\nchallenge " + code +
                         "\nkey Enter\nidle\ntype " + word + "\nkey Enter\nidle\nkey x\nidle\nshare\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = readFile(record);
  EXPECT_EQ(figures(text), figureLines(1, 1, 1, 1, "1 0 0 0 0 0", 1));
  EXPECT_EQ(lastGameLine(text), "last-game won challenge " + code);
  const std::size_t at = r.out.find("\ncode ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::optional<std::uint32_t> second = challengeState(r.out.substr(at + 6, kChallengeCodeLength));
  ASSERT_TRUE(second.has_value()) << r.out;
  EXPECT_EQ(*second >> 8, 0x58F5u);  // reseeded from 12:00:00.50, the low byte carried on
}

TEST(RunnerRecord, ACodeThatIsNotOneOfOursIsALineTheRunnerCannotRead) {
  testing::TempDir dir;
  const std::string good = challengeCode(0x58F500);
  std::string typo = good;
  typo[3] = typo[3] == 'B' ? 'C' : 'B';
  for (const auto& [code, shown] :
       std::vector<std::pair<std::string, std::string>>{{typo, "'" + typo + "'"},
                                                        {"SHIRT", "'SHIRT'"},
                                                        {good + "B", "'" + good + "B'"},
                                                        {"C\x1b[2J", "'C\\x1B[2J'"}}) {
    const Outcome r = runScript(dir, "clock 12:00:00.50\nchallenge " + code + "\nkey Enter\nidle\nscreen\n");
    EXPECT_EQ(r.status, 2) << code;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kalbosh-headless: line 2: the challenge code " + shown + " is not one of ours\n");
  }
  EXPECT_EQ(runScript(dir, "challenge\n").err,
            "kalbosh-headless: line 1: challenge takes a challenge code\n");
}

}  // namespace
}  // namespace kalbosh
