// Reduced flashing frame by frame: large changes wait their turn, small ones never wait.
#include "platform/comfort/flash_guard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "console/page.h"
#include "tests/support/page_frame.h"

namespace kalbosh {
namespace {

using testing::PageFrame;

// Every cell a letter: a blank would not show the blink phase.
PageFrame letters(std::uint8_t attribute = 0x07) { return PageFrame(attribute, 'x'); }

bool samePage(const ScreenView& a, const ScreenView& b) {
  return a.palette == b.palette && std::memcmp(a.page, b.page, kPageBytes) == 0 &&
         a.blinkVisible == b.blinkVisible;
}

constexpr Cycles kSoon = kFlashHoldCycles / 4;

TEST(FlashGuard, ALargeChangeSoonAfterAnotherIsHeldUntilAThirdOfASecondHasPassed) {
  FlashGuard guard;
  PageFrame black = letters();
  PageFrame red = black;
  red.view.palette[0] = 4;  // entry 0 under every background of the page
  EXPECT_TRUE(samePage(guard.show(black.view, 0), black.view));
  EXPECT_TRUE(samePage(guard.show(red.view, kSoon), red.view)) << "the first large change shows at once";
  EXPECT_TRUE(samePage(guard.show(black.view, 2 * kSoon), red.view)) << "the next one waits";
  EXPECT_TRUE(samePage(guard.show(red.view, 3 * kSoon), red.view));
  EXPECT_TRUE(samePage(guard.preview(black.view, kSoon + kFlashHoldCycles), black.view));
  EXPECT_TRUE(samePage(guard.show(black.view, kSoon + kFlashHoldCycles), black.view))
      << "a third of a second after the last, the console's frame of the moment shows";
}

TEST(FlashGuard, SmallChangesPassAtOnceAlsoRightAfterALargeOne) {
  FlashGuard guard;
  PageFrame title = letters(0x1F), board = letters(0x18);
  guard.show(title.view, 0);
  guard.show(board.view, kSoon);  // a new screen
  PageFrame typed = board;
  typed.page[cellOffset(23, 38)] = 'S';
  EXPECT_TRUE(samePage(guard.show(typed.view, kSoon + 1), typed.view));
  // A blinking prompt of a few cells blinks as the console blinks it.
  PageFrame prompt = board;
  for (int c = 0; c < 24; ++c) prompt.page[cellOffset(18, 28 + c) + 1] = 0x9E;
  guard.show(prompt.view, kSoon + 2);
  prompt.view.blinkVisible = false;
  EXPECT_TRUE(samePage(guard.show(prompt.view, kSoon + 3), prompt.view));
}

TEST(FlashGuard, ChangedCellsCountsWhatLooksDifferentOnly) {
  PageFrame a = letters(), b = letters();
  EXPECT_EQ(changedCells(a.view, b.view, 2000), 0);
  b.view.palette[3] = 9;  // an entry no cell uses
  EXPECT_EQ(changedCells(a.view, b.view, 2000), 0);
  b.view.palette[7] = 9;  // the foreground of every cell
  EXPECT_EQ(changedCells(a.view, b.view, 2000), 2000);
  EXPECT_EQ(changedCells(a.view, b.view, 300), 300) << "counting stops at enough";
}

// The blink bit hides a cell's character in the hidden phase and is never a background
// intensity: what changes between the phases is the blinking cells that show a character.
TEST(FlashGuard, TheBlinkPhaseChangesOnlyBlinkingCellsThatShowACharacter) {
  struct Case {
    const char* what;
    std::uint8_t code, attribute;
    bool visibleA, visibleB;
    int changed;
  };
  const Case cases[] = {
      {"blinking letters across the phases", 'x', 0x87, true, false, 2000},
      {"blinking letters in one phase", 'x', 0x87, false, false, 0},
      {"steady letters across the phases", 'x', 0x07, true, false, 0},
      {"blinking blanks", ' ', 0x87, true, false, 0},
      {"blinking code 0", 0, 0x87, true, false, 0},
      {"blinking code 255", 255, 0x87, true, false, 0},
      {"blinking letters in their background's colour", 'x', 0x80, true, false, 0},
  };
  for (const Case& c : cases) {
    PageFrame a = letters(c.attribute), b = letters(c.attribute);
    for (std::size_t i = 0; i < kPageBytes; i += 2) a.page[i] = b.page[i] = c.code;
    a.view.blinkVisible = c.visibleA;
    b.view.blinkVisible = c.visibleB;
    EXPECT_EQ(changedCells(a.view, b.view, 2000), c.changed) << c.what;
  }
  PageFrame steady = letters(), blinking = letters(0x87);
  blinking.view.palette[8] = 7;  // were the bit a bright background, every cell would change
  EXPECT_EQ(changedCells(steady.view, blinking.view, 2000), 0) << "the blink bit in the shown phase";
  blinking.view.blinkVisible = false;
  EXPECT_EQ(changedCells(steady.view, blinking.view, 2000), 2000) << "the blink bit in the hidden phase";
}

TEST(FlashGuard, AWideBlinkingAreaBlinksAtMostAtTheHoldsPace) {
  FlashGuard guard;
  PageFrame shown = letters(0x87), hidden = letters(0x87);
  hidden.view.blinkVisible = false;
  guard.show(shown.view, 0);
  EXPECT_FALSE(guard.show(hidden.view, kSoon).blinkVisible) << "the first phase change shows at once";
  EXPECT_FALSE(guard.show(shown.view, 2 * kSoon).blinkVisible) << "the next waits";
  EXPECT_TRUE(guard.show(shown.view, kSoon + kFlashHoldCycles).blinkVisible);
}

}  // namespace
}  // namespace kalbosh
