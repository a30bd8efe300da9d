// The optional narrator: what the console is told to say reaches it, at no cost in machine time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_ports.h"

namespace kalbosh::testing {
namespace {

// Checks that narration reaches the narrator word for word, in order and one entry a call, while
// the machine clock and the display's frame count stand still. The recorder copies each
// string_view into a string of its own, so the record does not lean on the caller's text. A
// console built without a narrator has to take the same call quietly.
struct RecordingNarrator : Narrator {
  std::vector<std::string> said;
  void say(std::string_view words) override { said.emplace_back(words); }
};

TEST(Narrator, HearsWhatIsToldAndMachineTimeStandsStill) {
  FakeDisplay display;
  FakeKeys keys;
  FakeSpeaker speaker;
  FakeHost host;
  RecordingNarrator narrator;
  TextConsole console(Ports{display, keys, speaker, host, &narrator}, programConsoleOptions());
  console.setTextMode();
  const Cycles before = console.now();
  const int frames = display.frames;
  console.narrate("Row 1: S right place.");
  console.narrate("S");
  EXPECT_EQ(console.now(), before);
  EXPECT_EQ(display.frames, frames);
  EXPECT_EQ(narrator.said, (std::vector<std::string>{"Row 1: S right place.", "S"}));
}

TEST(Narrator, WithoutOneNothingHappens) {
  FakeMachine m;
  m.console.setTextMode();
  const Cycles before = m.console.now();
  m.console.narrate("Bye-bye!");
  EXPECT_EQ(m.console.now(), before);
}

}  // namespace
}  // namespace kalbosh::testing
