// The frames a display shows: what looks the same is not drawn again, and the pacing hears of
// every change, one held back for reduced flashing too.
#include "platform/comfort/shown_frame.h"

#include <gtest/gtest.h>

#include <array>

#include "console/page.h"
#include "platform/comfort/flash_guard.h"

namespace kalbosh {
namespace {

struct Frame {
  std::array<std::uint8_t, kPageBytes> page{};
  ScreenView view;
  Frame() {
    for (std::size_t i = 0; i < kPageBytes; i += 2) {
      page[i] = 'x';
      page[i + 1] = 0x87;  // blinking grey
    }
    view.page = page.data();
    view.palette = kDefaultPalette;
  }
  Frame(const Frame& other) : page(other.page), view(other.view) { view.page = page.data(); }
};

TEST(ShownFrame, OnlyWhatLooksDifferentIsDrawnAndOnlyTheConsolesChangesAreTold) {
  ShownFrame shown;
  Frame frame;
  ShownFrame::Next next = shown.next(frame.view, 0);
  EXPECT_TRUE(next.changed);
  EXPECT_FALSE(next.looksSame);
  EXPECT_EQ(shown.last(), nullptr) << "nothing is shown until it is kept";
  shown.keep(next.view);

  next = shown.next(frame.view, 1);
  EXPECT_FALSE(next.changed);
  EXPECT_TRUE(next.looksSame);

  Frame hidden(frame);
  hidden.view.blinkVisible = false;
  next = shown.next(hidden.view, 2);
  EXPECT_FALSE(next.changed) << "a blink phase is foreseen apart";
  EXPECT_FALSE(next.looksSame) << "but it is drawn";

  // The page kept is a copy: the console writing on into its own page is a change.
  frame.page[0] = 'S';
  next = shown.next(frame.view, 3);
  EXPECT_TRUE(next.changed);
  EXPECT_FALSE(next.looksSame);
  const ScreenView* last = shown.last();
  EXPECT_EQ(last ? last->page[0] : 0, 'x');

  Frame palette(frame);
  palette.view.palette[7] = 9;
  EXPECT_TRUE(shown.next(palette.view, 4).changed);
}

TEST(ShownFrame, AFrameHeldBackForReducedFlashingIsAChangeStillToCome) {
  ShownFrame shown(ComfortOptions{.reducedFlashing = true});
  Frame black;
  Frame red(black);
  red.view.palette[0] = 4;
  constexpr Cycles kSoon = kFlashHoldCycles / 4;
  shown.keep(shown.next(black.view, 0).view);
  shown.keep(shown.next(red.view, kSoon).view);
  // Black again so soon is held back: the display shows red still, and must not sleep through
  // the moment black is due.
  const ShownFrame::Next held = shown.next(black.view, 2 * kSoon);
  EXPECT_TRUE(held.looksSame);
  EXPECT_TRUE(held.changed);
  const ShownFrame::Next due = shown.next(black.view, kSoon + kFlashHoldCycles);
  EXPECT_FALSE(due.looksSame);
  EXPECT_EQ(due.view.palette[0], 0);
}

}  // namespace
}  // namespace kalbosh
