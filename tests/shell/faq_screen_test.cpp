/*
 * Runs the FAQ screen on a fake machine and compares the page it leaves, cell by cell, with a
 * known picture. The fixture writes the picture file, then builds a machine whose console reads
 * from that folder, then a program on that console. Each test arranges its key before calling the
 * screen, because the call returns only on a key or an error. When the key arrives decides what
 * the page must show: one already waiting leaves the bare picture, a later one leaves all the
 * texts on top of it.
 */
#include "shell/faq_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_ports.h"
#include "tests/support/picture_folder.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;
using testing::PageBytes;
using testing::PictureFolder;

// A picture with a different character and colour in every cell, so that any cell a text
// wrongly covers or wrongly leaves shows up.
PageBytes faqPicture() {
  // Characters run from 128 to 223, outside the ASCII range of the texts, and attributes stay
  // below 128, so no picture cell blinks. Row 3, column 27 gets character 128 + 48 % 96 = 176 and
  // attribute 30.
  return testing::makePage([](int r, int c) {
    return std::pair{static_cast<std::uint8_t>(128 + (r * 7 + c) % 96),
                     static_cast<std::uint8_t>((r + c) % 128)};
  });
}

// Row and column count from 1. In the attribute, bit 7 is blinking, bits 4 to 6 the background and
// the low four bits the foreground: 0x9B is blinking, blue (1) and light cyan (11).
struct Placement {
  int row;
  int column;
  std::uint8_t attribute;
  std::string text;
};

// The questions in yellow, the answers in light green and the heading in bright white, all on
// blue; the prompt blinking light cyan on blue.
const std::vector<Placement> kPlacements = {
    {3, 27, 0x1F, "Frequently Asked Questions"},
    {5, 4, 0x1E, "Q: What is Kalbosh?"},
    {6, 4, 0x1A, "A: Dusty Knox's word game, comparable to games like Zorbix."},
    {7, 4, 0x1E, "Q: What is the object of the game?"},
    {8, 4, 0x1A, "A: To guess a five letter word."},
    {9, 4, 0x1E, "Q: What do the colors mean?"},
    {10, 4, 0x1A, "A: White: The letter is wrong, orange: The letter you see is right but in"},
    {11, 4, 0x1A, "   the wrong position, green: The letter you see is right and in the right"},
    {12, 4, 0x1A, "   position."},
    {13, 4, 0x1E, "Q: How many words are there in the Kalbosh database?"},
    {14, 4, 0x1A, "A: Over 500 English words."},
    {15, 4, 0x1E, "Q: What is the brand of Dusty Knox's water heater?"},
    {16, 4, 0x1A, "A: Good question. It's State Select."},
    {17, 4, 0x1E, "Q: What is one of Dusty Knox's favorite foods?"},
    {18, 4, 0x1A, "A: Peanut butter."},
    {19, 4, 0x1E, "Q: What brands did he try?"},
    {20, 4, 0x1A, "A: Many, including brands like Jif, Peter Pan, Skippy, Superman, Reeses,"},
    {21, 4, 0x1A, "   Smuckers, and Planters."},
    {22, 4, 0x1E, "Q: Why are there ridiculous questions in this Q&A?"},
    {23, 4, 0x1A, "A: I don't know. Stop frequently asking them!"},
    {4, 26, 0x9B, "<<Press any key to return>>"},
};

struct FaqScreen : ::testing::Test {
  PictureFolder folder;
  PageBytes picture = faqPicture();
  std::unique_ptr<FakeMachine> m;
  // Built on the console inside the machine, so it is declared after it and destroyed before it.
  std::unique_ptr<Program> program;
  void SetUp() override {
    folder.write("kalbosh.QZ2", picture);
    m = std::make_unique<FakeMachine>(programConsoleOptions(folder.path()));
    m->console.setTextMode();
    program = std::make_unique<Program>(Program{m->console, {}});
  }
  // The page must hold the picture with exactly these texts on top.
  void expectPage(const std::vector<Placement>& texts) {
    PageBytes expected = picture;
    for (const auto& t : texts)
      for (std::size_t i = 0; i < t.text.size(); ++i) {
        // A cell is two bytes, the character and then its attribute, so letter i lies 2 * i bytes
        // after the first.
        const std::size_t at = cellOffset(t.row, t.column) + i * 2;
        expected[at] = static_cast<std::uint8_t>(t.text[i]);
        expected[at + 1] = t.attribute;
      }
    const Page& page = m->console.page();
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c) {
        const std::size_t at = cellOffset(r, c);
        ASSERT_EQ(cellChar(page, r, c), expected[at]) << "row " << r << " column " << c;
        ASSERT_EQ(cellAttr(page, r, c), expected[at + 1]) << "row " << r << " column " << c;
      }
  }
};

TEST_F(FaqScreen, WritesTheQuestionsAndAnswersOverThePicture) {
  // A tenth of a second of machine time: the queue is empty when the screen first looks, so the
  // texts get written.
  m->keys.at(m->console.now() + kPitHz / 10, PcKey::character('x'));
  EXPECT_EQ(runFaqScreen(*program), ShellState::startUp);
  expectPage(kPlacements);
}

TEST_F(FaqScreen, KeyAlreadyWaitingEndsItBeforeAnyText) {
  m->type("x");
  EXPECT_EQ(runFaqScreen(*program), ShellState::startUp);
  expectPage({});
  EXPECT_EQ(m->console.pollKey(), "") << "the key is consumed";
}

TEST_F(FaqScreen, AnyKeyReturnsToStartUp) {
  struct Case {
    const char* name;
    PcKey key;
  };
  const Case cases[] = {
      {"Esc", PcKey::character(27)},
      {"Enter", PcKey::character(13)},
      {"F1, bound to the full block", PcKey::extended(scan::f1)},
      {"F2, bound to nothing", PcKey::extended(scan::functionKey(2))},
      {"Up", PcKey::extended(scan::up)},
  };
  for (const Case& c : cases) {
    // The framework has already called this once; calling it again gives every case a new machine,
    // so neither the page nor a key of the previous case can carry over.
    SetUp();
    m->console.bindFunctionKey(1, "\xDB");
    m->keys.at(m->console.now() + kPitHz / 20, c.key);
    EXPECT_EQ(runFaqScreen(*program), ShellState::startUp) << c.name;
    expectPage(kPlacements);
    EXPECT_EQ(m->console.pollKey(), "") << c.name << ": the whole key is consumed";
  }
}

TEST_F(FaqScreen, MissingPictureRaisesFileNotFoundBeforeAnyText) {
  folder.remove("kalbosh.QZ2");
  // A copy, not a reference, so that it keeps the state from before the call.
  const Page before = m->console.page();
  try {
    runFaqScreen(*program);
    // Without this line a call that raises nothing would skip the handler and its check unnoticed.
    ADD_FAILURE() << "a missing picture must raise an error";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.number(), error::fileNotFound);
  }
  EXPECT_EQ(m->console.page().memory, before.memory);
}

}  // namespace
}  // namespace kalbosh
