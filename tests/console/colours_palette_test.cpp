// The attribute rule of setColours and the palette.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

using testing::FakeMachine;

// An empty optional stands for an argument left out, which keeps the colour already set.
struct ColourCase {
  std::optional<int> foreground, background;
  int attribute;  // of a character written afterwards
};

class SetColours : public ::testing::TestWithParam<ColourCase> {};

// Each case starts from 7 on 1.
TEST_P(SetColours, WrittenCharactersTakeTheAttributeRule) {
  const ColourCase c = GetParam();
  FakeMachine m;
  m.console.setTextMode();
  m.console.setColours(7, 1);
  m.console.setColours(c.foreground, c.background);
  m.console.printText("x");
  EXPECT_EQ(cellAttr(m.console.page(), 1, 1), c.attribute);
}

// The attribute is the foreground's low four bits, the background's low three bits times 16, and
// 128 when the foreground is 16 or more. So 30 on 1 gives 14 + 16 + 128 = 158, and 7 on 9 gives 7
// + 16 = 23 because 9 loses its top bit.
INSTANTIATE_TEST_SUITE_P(Cases, SetColours,
                         ::testing::Values(ColourCase{30, 1, 158},  // blinking yellow on blue
                                           ColourCase{27, 1, 155},  // blinking light cyan on blue
                                           ColourCase{15, 2, 47},
                                           ColourCase{7, 9, 23},                // no bright backgrounds
                                           ColourCase{14, std::nullopt, 0x1E},  // background stays
                                           ColourCase{std::nullopt, 4, 0x47},   // foreground stays
                                           ColourCase{16, 0, 0x80}, ColourCase{31, 15, 0xFF},
                                           ColourCase{0, 0, 0x00}, ColourCase{0, 8, 0x00}));

TEST(SetColours, ScrollAndClearUseTheColoursOfThatMoment) {
  FakeMachine m;
  m.console.setTextMode();
  m.console.setColours(30, 1);
  m.console.clearScreen();
  EXPECT_EQ(cellAttr(m.console.page(), 25, 80), 158);
  m.console.setColours(15, 2);
  m.console.moveCursor(24, 1);
  // Ending a line on row 24 scrolls: the blank row that comes in takes 15 on 2, which is 2 * 16 +
  // 15 = 47, while the row moved up to 23 keeps the 158 it was cleared with.
  m.console.printLine("");
  EXPECT_EQ(cellAttr(m.console.page(), 24, 1), 47);
  EXPECT_EQ(cellAttr(m.console.page(), 23, 1), 158);
}

TEST(Palette, FirstSetTextModeSetsTheDefaults) {
  FakeMachine m;
  // Set before text mode, so the test also shows that the defaults replace an earlier change:
  // entry 3 must read 3 again, not 10.
  m.console.setPaletteEntry(3, 10);
  m.console.setTextMode();
  const std::array<std::uint8_t, 16> ega{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(m.console.view().palette, ega);
  EXPECT_EQ(m.console.page().foreground, 7);
  EXPECT_EQ(m.console.page().background, 0);
}

TEST(Palette, EntryTakesTheDisplayColourAndMinusOneChangesNothing) {
  FakeMachine m;
  m.console.setTextMode();
  m.console.setColours(0, 7);
  m.console.printText("black on grey");
  const auto memory = m.console.page().memory;

  m.console.setPaletteEntry(0, 4);
  EXPECT_EQ(m.console.view().palette[0], 4);  // every colour-0 cell now shows red
  // Entry 0 holds 4 at this point, not its default 0, so a -1 that reset the entry would be told
  // apart from one that is ignored.
  m.console.setPaletteEntry(0, -1);
  EXPECT_EQ(m.console.view().palette[0], 4);
  m.console.setPaletteEntry(0, 0);
  EXPECT_EQ(m.console.view().palette[0], 0);
  m.console.setPaletteEntry(15, 63);
  m.console.setPaletteEntry(0, 9);
  EXPECT_EQ(m.console.view().palette[15], 63);
  EXPECT_EQ(m.console.view().palette[0], 9);
  // Entries 0 and 15 are the two written above; the ones between must still hold their defaults.
  for (std::size_t i = 1; i < 15; ++i) EXPECT_EQ(m.console.view().palette[i], kDefaultPalette[i]) << i;
  // The cells themselves do not change: the display maps them.
  EXPECT_EQ(m.console.page().memory, memory);
}

TEST(Palette, TheNextFrameShowsTheNewEntry) {
  struct Recorder : testing::FakeDisplay {
    // Lies outside the display colours 0 to 63, so the test cannot pass if no frame is presented.
    std::uint8_t entry0 = 255;
    void present(const ScreenView& v, Cycles) override { entry0 = v.palette[0]; }
  };
  Recorder display;
  testing::FakeKeys keys;
  testing::FakeSpeaker speaker;
  testing::FakeHost host;
  // The ports are declared before the console and so are destroyed after it.
  TextConsole console(Ports{display, keys, speaker, host}, programConsoleOptions());
  console.setTextMode();
  console.setPaletteEntry(0, 4);
  // Moves machine time on by one frame, in the course of which the console must hand the display a
  // view with the new entry.
  console.advance(kFrameCycles);
  EXPECT_EQ(display.entry0, 4);
}

}  // namespace
}  // namespace kalbosh
