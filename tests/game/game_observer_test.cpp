// The game's observer: a host hears a game's start with its generator state, each scored row with
// its guess and marks, and the win or the loss; the telling changes no tone, no frame and no
// moment of machine time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_ports.h"

namespace kalbosh::testing {
namespace {

struct EnoughFrames {};

struct Heard final : GameObserver {
  std::vector<std::string> events;
  void gameStarted(std::uint32_t state, bool preset) override {
    events.push_back("started " + std::to_string(state) + (preset ? " preset" : ""));
  }
  void rowScored(int row, std::string_view guess, const RowMarks& marks) override {
    std::string e = "row " + std::to_string(row) + " " + std::string(guess) + " ";
    for (LetterMark m : marks) e += m == LetterMark::green ? 'G' : m == LetterMark::orange ? 'O' : 'W';
    events.push_back(e);
  }
  void rowShown(int row) override { events.push_back("shown " + std::to_string(row)); }
  void gameWon(int guesses) override { events.push_back("won " + std::to_string(guesses)); }
  void gameLost() override { events.push_back("lost"); }
};

// Enough of the win celebration to see it start; the same length with an observer or without.
struct CelebrationDisplay : FakeDisplay {
  Cycles stopAt = 0;
  void present(const ScreenView& view, Cycles now) override {
    FakeDisplay::present(view, now);
    if (now > stopAt) throw EnoughFrames{};
  }
};

struct Played {
  std::vector<FakeSpeaker::Event> tones;
  int frames = 0;
  std::vector<std::string> heard;
};

// The title, then guesses typed one after the other at noon and a half second, when the word is
// SHIRT (at 0x58F500, the generator's state after that reseed).
Played play(const std::vector<std::string>& guesses, bool observed, std::optional<std::uint32_t> preset = {},
            TimeOfDay time = {12, 0, 0, 50}) {
  CelebrationDisplay display;
  FakeKeys keys;
  FakeSpeaker speaker;
  FakeHost host;
  Heard heard;
  host.keys = &keys;
  host.time = time;
  Cycles at = kPitHz / 2;
  keys.at(at, PcKey::character(13));
  for (const std::string& guess : guesses) {
    at += 3 * kPitHz;
    for (char c : guess) keys.at(at, PcKey::character(static_cast<std::uint8_t>(c)));
    keys.at(at, PcKey::character(13));
  }
  display.stopAt = at + 4 * kPitHz;
  TextConsole console(Ports{display, keys, speaker, host, nullptr, observed ? &heard : nullptr},
                      programConsoleOptions(KALBOSH_PICTURE_DIR));
  if (preset) console.presetNextReseed(*preset);
  try {
    runShell(console);
  } catch (const EnoughFrames&) {
  } catch (const StarvedForKeys&) {
  }
  return {speaker.events, display.frames, heard.events};
}

TEST(GameObserver, HearsTheRowsAndTheWinWithoutChangingAnything) {
  const Played observed = play({"sheet", "shirt"}, true);
  EXPECT_EQ(observed.heard,
            (std::vector<std::string>{"started " + std::to_string(0x58F500), "row 1 SHEET GGWWG", "shown 1",
                                      "row 2 SHIRT GGGGG", "won 2", "shown 2"}));
  const Played plain = play({"sheet", "shirt"}, false);
  EXPECT_EQ(plain.frames, observed.frames);
  ASSERT_EQ(plain.tones.size(), observed.tones.size());
  for (std::size_t i = 0; i < plain.tones.size(); ++i) {
    EXPECT_EQ(plain.tones[i].at, observed.tones[i].at) << i;
    EXPECT_EQ(plain.tones[i].divisor, observed.tones[i].divisor) << i;
  }
}

TEST(GameObserver, HearsTheLossAfterTheSixthRow) {
  const Played run = play({"aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee", "fffff"}, true);
  ASSERT_GE(run.heard.size(), 14u);
  EXPECT_EQ(run.heard[11], "row 6 FFFFF WWWWW");
  EXPECT_EQ(run.heard[12], "lost");
  EXPECT_EQ(run.heard[13], "shown 6");
}

// At midnight the word would be another; the preset state makes it SHIRT.
TEST(GameObserver, APresetReseedIsToldAsSuch) {
  const Played run = play({"shirt"}, true, 0x58F500, TimeOfDay{0, 0, 0, 0});
  ASSERT_GE(run.heard.size(), 3u);
  EXPECT_EQ(run.heard[0], "started " + std::to_string(0x58F500) + " preset");
  EXPECT_EQ(run.heard[2], "won 1");
}

}  // namespace
}  // namespace kalbosh::testing
