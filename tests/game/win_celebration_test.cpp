#include "game/win_celebration.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/win_banner.h"
#include "shell/run_shell.h"
#include "tests/support/fake_ports.h"
#include "tests/support/page_text.h"
#include "tests/support/picture_folder.h"

namespace kalbosh {
namespace {

using testing::rowText;

using testing::PictureFolder;

// Picture n: every cell of row r holds code 128 + r in attribute 70 hex + n, so the top-left cell
// tells which picture is up even after the banner has scrolled it.
testing::PageBytes winPicture(int n) {
  return testing::makePage([n](int r, int) {
    return std::pair{static_cast<std::uint8_t>(128 + r), static_cast<std::uint8_t>(0x70 + n)};
  });
}

int pictureShown(const std::uint8_t* page) {
  int attr = page[1];
  return attr > 0x70 && attr <= 0x76 ? attr - 0x70 : 0;
}

// What one frame showed: the picture up and the display colour of palette entry 0.
struct Shown {
  int picture;
  int entry0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

struct RecordingDisplay : testing::FakeDisplay {
  std::vector<Shown> shown;       // consecutive repeats folded
  std::vector<Cycles> shownAt;    // when each of them was first presented
  std::vector<std::string> rows;  // the winning row's letter cells, one text per frame
  int letterRow = 0;
  void present(const ScreenView& view, Cycles now) override {
    FakeDisplay::present(view, now);
    Shown s{pictureShown(view.page), view.palette[0]};
    if (shown.empty() || !(shown.back() == s)) {
      shown.push_back(s);
      shownAt.push_back(now);
    }
    if (letterRow > 0) {
      std::string cells;
      for (int k = 1; k <= 5; ++k) {
        const std::size_t at = cellOffset(letterRow, 23 + 5 * k + 2);
        cells += static_cast<char>(view.page[at]);
        cells += static_cast<char>(view.page[at + 1]);
      }
      rows.push_back(cells);
    }
  }
};

struct Machine {
  RecordingDisplay display;
  testing::FakeKeys keys;
  testing::FakeSpeaker speaker;
  testing::FakeHost host;
  TextConsole console;
  explicit Machine(const std::filesystem::path& dir)
      : console(Ports{display, keys, speaker, host}, programConsoleOptions(dir)) {
    host.keys = &keys;
  }
};

struct WinCelebration : ::testing::Test {
  PictureFolder folder;
  std::unique_ptr<Machine> m;
  std::unique_ptr<Program> program;

  void SetUp() override {
    for (int n = 1; n <= 6; ++n) folder.write("win" + std::to_string(n) + ".bsv", winPicture(n));
    m = std::make_unique<Machine>(folder.path());
    m->console.setTextMode();
    program = std::make_unique<Program>(Program{m->console, {}});
    win(3, "SHIRT");
  }
  void win(int rowBase, const std::string& word) {
    program->vars.game.rowBase = static_cast<float>(rowBase);
    for (std::size_t p = 0; p < 5; ++p) program->vars.game.guessLetters[p] = word.substr(p, 1);
  }
  // A key that arrives long after the banner has risen, when the prompt has been blinking a while.
  void keyAtPrompt() { m->keys.at(30 * kPitHz, PcKey::character('x')); }
  const Page& page() const { return m->console.page(); }
  // The five boxes of the row at rowBase with the word's letters, bright white on green.
  void expectGreenBoxes(int rowBase, const char* word) const {
    for (int k = 1; k <= 5; ++k) {
      int col = 23 + 5 * k;
      std::string middle = "\xB3 " + std::string(1, word[k - 1]) + " \xB3";
      EXPECT_EQ(rowText(page(), rowBase, col, col + 4), "\xDA\xC4\xC4\xC4\xBF");
      EXPECT_EQ(rowText(page(), rowBase + 1, col, col + 4), middle);
      EXPECT_EQ(rowText(page(), rowBase + 2, col, col + 4), "\xC0\xC4\xC4\xC4\xD9");
      for (int r = rowBase; r <= rowBase + 2; ++r)
        for (int x = col; x < col + 5; ++x)
          EXPECT_EQ(cellAttr(page(), r, x), 0x2F) << "row " << r << " col " << x;
    }
  }
  // The backgrounds box k (0-based) went through while it showed its letter, repeats folded; its
  // letter bright white throughout.
  std::vector<int> boxBackgrounds(std::size_t k, char letter) const {
    std::vector<int> backgrounds;
    for (const std::string& frame : m->display.rows) {
      if (frame[2 * k] != letter) continue;
      int attr = static_cast<std::uint8_t>(frame[2 * k + 1]);
      EXPECT_EQ(attr & 0x8F, 15);
      int b = attr >> 4;
      if (backgrounds.empty() || backgrounds.back() != b) backgrounds.push_back(b);
    }
    return backgrounds;
  }
};

TEST_F(WinCelebration, BannerStandsOnRows19To24AbovePictureRow25) {
  keyAtPrompt();
  EXPECT_EQ(runWinCelebration(*program), ShellState::newGame);
  const int colours[6] = {0x0E, 0x0E, 0x0A, 0x0A, 0x0B, 0x0B};
  // Rows that lines 2 to 6 leave free keep the blanks that a scroll brought in, in the colours
  // current at that scroll: blank on black in every case.
  const int restColours[6] = {0, 0x0E, 0x0E, 0x0A, 0x0A, 0x0B};
  for (int n = 1; n <= 6; ++n) {
    int row = 18 + n;
    const Text& line = winBannerLine(n);
    for (int c = 1; c <= 80; ++c) {
      if (c <= static_cast<int>(line.size())) {
        EXPECT_EQ(cellChar(page(), row, c), static_cast<std::uint8_t>(line[static_cast<std::size_t>(c - 1)]))
            << "row " << row << " column " << c;
        EXPECT_EQ(cellAttr(page(), row, c), colours[n - 1]) << "row " << row << " column " << c;
      } else {
        EXPECT_EQ(cellChar(page(), row, c), ' ') << "row " << row << " column " << c;
        EXPECT_EQ(cellAttr(page(), row, c), restColours[n - 1]) << "row " << row << " column " << c;
      }
    }
  }
  // Above the banner, rows 7 to 24 of the last picture (win1), six rows up; row 25 never moves.
  for (int r = 1; r <= 18; ++r)
    for (int c : {1, 27, 52, 80}) {
      EXPECT_EQ(cellChar(page(), r, c), 128 + r + 6) << "row " << r << " column " << c;
      EXPECT_EQ(cellAttr(page(), r, c), 0x71) << "row " << r << " column " << c;
    }
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(cellChar(page(), 25, c), 128 + 25);
    EXPECT_EQ(cellAttr(page(), 25, c), 0x71);
  }
}

TEST_F(WinCelebration, PromptBlinksOnRow18AndEntry0EndsBlack) {
  keyAtPrompt();
  runWinCelebration(*program);
  EXPECT_EQ(rowText(page(), 18, 28, 51), "PRESS ANY KEY TO GO BACK");
  for (int c = 28; c <= 51; ++c) EXPECT_EQ(cellAttr(page(), 18, c), 0x9E) << "column " << c;
  EXPECT_EQ(cellChar(page(), 18, 27), 128 + 24);
  EXPECT_EQ(cellChar(page(), 18, 52), 128 + 24);
  EXPECT_EQ(page().palette[0], 0);
  EXPECT_EQ(m->console.pollKey(), "") << "the key that ended the prompt is consumed";
  // While the prompt waited, entry 0 flickered between black and red.
  auto& shown = m->display.shown;
  ASSERT_GE(shown.size(), 3u);
  EXPECT_TRUE((shown.back() == Shown{1, 0} || shown.back() == Shown{1, 4}));
  int flips = 0;
  for (std::size_t i = 1; i < shown.size(); ++i)
    if (shown[i - 1] == (Shown{1, 0}) && shown[i] == (Shown{1, 4})) ++flips;
  EXPECT_GT(flips, 10);
}

TEST_F(WinCelebration, KeyDuringTheFlashEndsAtTheFirstPollWithoutPrompt) {
  m->keys.at(m->console.now() + 1000, PcKey::character(' '));
  EXPECT_EQ(runWinCelebration(*program), ShellState::newGame);
  // The frames and the banner still ran to the end.
  EXPECT_EQ(rowText(page(), 19, 1, 80), winBannerLine(1));
  EXPECT_EQ(rowText(page(), 24, 1, 76), winBannerLine(6));
  // Row 18 still shows the picture: the prompt was never drawn.
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(cellChar(page(), 18, c), 128 + 24) << "column " << c;
    EXPECT_EQ(cellAttr(page(), 18, c), 0x71) << "column " << c;
  }
  EXPECT_EQ(page().palette[0], 0);
  EXPECT_FALSE(m->display.shown.empty());
  for (const Shown& s : m->display.shown) EXPECT_NE(s.entry0, 4) << "entry 0 never went red";
  EXPECT_EQ(m->console.pollKey(), "");
}

TEST_F(WinCelebration, FlashesTheRowThroughSevenBackgroundsAndEndsGreen) {
  // Without win1.bsv the celebration stops at the first frame and the flash's last state stays.
  struct Case {
    int rowBase;
    const char* word;
  };
  for (Case c : {Case{3, "SHIRT"}, Case{18, "ALARM"}}) {
    SCOPED_TRACE(c.word);
    SetUp();
    folder.remove("win1.bsv");
    win(c.rowBase, c.word);
    m->display.letterRow = c.rowBase + 1;
    try {
      runWinCelebration(*program);
      ADD_FAILURE() << "a missing picture must raise an error";
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.number(), error::fileNotFound);
    }
    expectGreenBoxes(c.rowBase, c.word);
    // Rows next to the flashed row are untouched.
    EXPECT_EQ(cellChar(page(), c.rowBase - 1, 30), ' ');
    EXPECT_EQ(cellChar(page(), c.rowBase + 3, 30), ' ');
    // Each box went through backgrounds 1 to 7 and ended on green, bright white throughout.
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_EQ(boxBackgrounds(k, c.word[k]), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 2})) << "box " << k + 1;
  }
}

struct Tone {
  int divisor;
  int length;
  friend bool operator==(const Tone&, const Tone&) = default;
};
std::ostream& operator<<(std::ostream& o, const Tone& t) { return o << t.divisor << "/" << t.length; }

TEST_F(WinCelebration, PlaysTheFlashsSeventyFiveTonesThenTheFramesTones) {
  keyAtPrompt();
  runWinCelebration(*program);
  m->console.waitForTonesToEnd();
  std::vector<Tone> expected;
  const int box[5] = {1193180 / 100, 1193180 / 200, 1193180 / 400, 1193180 / 800, 1193180 / 1600};
  const Tone beat{1193180 / 58, 33};
  for (int pass = 1; pass <= 8; ++pass)
    for (int k = 0; k < 5; ++k) {
      expected.push_back({box[k], 16});
      if (pass <= 7) expected.push_back(beat);
    }
  ASSERT_EQ(expected.size(), 75u);
  const int f591 = 1193180 / 591, f555 = 1193180 / 555, f595 = 1193180 / 595, rest = 1193180 / 29999;
  const std::vector<Tone> frames = {{f591, 66}, {rest, 33}, {f555, 99},  {rest, 33}, {rest, 528}, {f591, 66},
                                    {rest, 33}, {f555, 99}, {rest, 528}, {f591, 66}, {rest, 33},  {f591, 99},
                                    {rest, 33}, {f591, 33}, {rest, 33},  {f595, 66}, {rest, 66},  {f591, 66},
                                    {rest, 66}, {f555, 99}, {rest, 66}};
  expected.insert(expected.end(), frames.begin(), frames.end());
  std::vector<Tone> played;
  for (const auto& t : m->speaker.tones()) played.push_back({t.divisor, t.length});
  EXPECT_EQ(played, expected);
}

TEST_F(WinCelebration, FramesShowTheirPicturesInOrderWithEntry0Changes) {
  m->keys.at(m->console.now() + 1000, PcKey::character(' '));
  runWinCelebration(*program);
  // Each step's state after its picture has loaded, held through its pause; between two steps a
  // frame may catch the new palette with the old picture still up.
  struct Step {
    Shown between;
    Shown after;
  };
  const std::vector<Step> steps = {{{0, 1}, {1, 1}}, {{1, 0}, {2, 0}}, {{2, 1}, {3, 1}}, {{3, 0}, {4, 0}},
                                   {{4, 1}, {3, 1}}, {{3, 9}, {2, 9}}, {{2, 1}, {1, 1}}, {{1, 2}, {4, 2}},
                                   {{4, 1}, {5, 1}}, {{5, 2}, {6, 2}}, {{6, 1}, {5, 1}}, {{5, 2}, {4, 2}},
                                   {{4, 0}, {1, 0}}};
  const auto& shown = m->display.shown;
  std::size_t i = 0;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[i], (Shown{0, 0})) << "the flash, before any picture";
  ++i;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    if (i < shown.size() && shown[i] == steps[s].between) ++i;
    ASSERT_LT(i, shown.size()) << "step " << s + 1;
    ASSERT_EQ(shown[i], steps[s].after) << "step " << s + 1;
    ++i;
  }
  EXPECT_EQ(i, shown.size()) << "nothing changes entry 0 or the picture after the last frame";
}

TEST_F(WinCelebration, SecondFrameTurnsEntry0BlackOnlyAfterItsTones) {
  m->keys.at(m->console.now() + 1000, PcKey::character(' '));
  runWinCelebration(*program);
  // Step 2's 555 Hz tone is queued once the first frame's 591 Hz tone is in its last tick, and its
  // rest once the first frame's rest is: the palette follows, a tick before the 555 Hz tone starts.
  Cycles start555 = 0;
  for (const auto& t : m->speaker.tones())
    if (t.divisor == 1193180 / 555) {
      start555 = t.at;
      break;
    }
  ASSERT_GT(start555, 0u);
  // The first picture with entry 0 blue stays up until then.
  const auto& shown = m->display.shown;
  std::size_t i = 0;
  while (i < shown.size() && !(shown[i] == Shown{1, 1})) ++i;
  ASSERT_LT(i + 1, shown.size());
  EXPECT_EQ(shown[i + 1].entry0, 0);
  EXPECT_GE(m->display.shownAt[i + 1] + 2 * kPlayerTickCycles, start555);
  EXPECT_LE(m->display.shownAt[i + 1], start555 + kFrameCycles);
}

TEST_F(WinCelebration, MissingLaterPictureStopsTheCelebrationThere) {
  folder.remove("win3.bsv");
  keyAtPrompt();
  try {
    runWinCelebration(*program);
    ADD_FAILURE() << "a missing picture must raise an error";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.number(), error::fileNotFound);
  }
  EXPECT_EQ(pictureShown(page().memory.data()), 2);
  EXPECT_EQ(page().palette[0], 1) << "step 3 set entry 0 before its picture";
  EXPECT_NE(rowText(page(), 24, 1, 76), winBannerLine(6));
}

}  // namespace
}  // namespace kalbosh
