// What the console tells the host at each frame about the time ahead: until when nothing of its
// own doing (a blink phase, a tone) changes what is seen or heard.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "console/text_console_test_access.h"
#include "tests/support/fake_ports.h"

namespace kalbosh {
namespace {

constexpr Cycles kNothingDue = std::numeric_limits<Cycles>::max();

struct Told {
  Cycles frame;
  Cycles steadyUntil;
};

// Hears the outlook and pairs it with the frame whose reached() follows it.
struct OutlookHost : testing::FakeHost {
  std::vector<Told> told;
  Cycles pending = 0;
  bool heard = false;
  void steadyUntil(Cycles until) override {
    pending = until;
    heard = true;
  }
  Cycles reached(Cycles now) override {
    if (heard) told.push_back({now, pending});
    heard = false;
    return FakeHost::reached(now);
  }
};

class Outlook : public ::testing::Test {
 protected:
  void SetUp() override { console.setTextMode(); }
  // Runs `frames` frames on and returns what the last one was told.
  Told after(int frames) {
    host.told.clear();
    console.advance(static_cast<Cycles>(frames) * kFrameCycles);
    EXPECT_FALSE(host.told.empty()) << "every frame is told";
    return host.told.empty() ? Told{} : host.told.back();
  }

  testing::FakeDisplay display;
  testing::FakeKeys keys;
  testing::FakeSpeaker speaker;
  OutlookHost host;
  TextConsole console{Ports{display, keys, speaker, host}, programConsoleOptions()};
};

TEST_F(Outlook, AStillPageWithNothingSoundingHasNothingDue) {
  console.printText("still");
  EXPECT_EQ(after(40).steadyUntil, kNothingDue);
}

TEST_F(Outlook, ABlinkingCellIsDueAtTheNextBlinkPhase) {
  console.setColours(30, 1);  // blinking yellow on blue
  console.printText("x");
  for (int frames : {1, 15, 16, 17, 40}) {
    const Told t = after(frames);
    const Cycles next = (t.frame / kBlinkHalfPeriodCycles + 1) * kBlinkHalfPeriodCycles;
    EXPECT_EQ(t.steadyUntil, next) << "after " << frames << " frames more, at " << t.frame;
  }
}

TEST_F(Outlook, ASoundingToneLeavesNothingSteady) {
  console.playTone(440, 5.0f);
  const Told t = after(10);
  EXPECT_EQ(t.steadyUntil, t.frame);
}

TEST_F(Outlook, ATonePlayedOutBetweenTwoFramesCountsAtTheNextOne) {
  after(1);
  console.playTone(440, 0.05f);  // one player tick, far shorter than a frame
  console.advance(kFrameCycles / 2);
  ASSERT_FALSE(TextConsoleTestAccess::tonePlayer(console).running) << "the tone is over before the frame";
  const Told t = after(1);
  EXPECT_EQ(t.steadyUntil, t.frame) << "the speaker changed since the last frame";
  EXPECT_EQ(after(1).steadyUntil, kNothingDue) << "one frame later all is still";
}

TEST_F(Outlook, ACutToneCountsAtTheNextFrame) {
  console.playTone(440, 5.0f);
  after(2);
  console.playTone(440, 0.0f);  // the stop
  const Told t = after(1);
  EXPECT_EQ(t.steadyUntil, t.frame);
  EXPECT_EQ(after(1).steadyUntil, kNothingDue);
}

}  // namespace
}  // namespace kalbosh
