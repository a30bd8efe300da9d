/*
 * Queues a game's key presses at fixed machine times, then runs the shell on fake ports until the
 * display's exception unwinds it.
 */
#include "tests/support/won_game.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_ports.h"

namespace kalbosh::testing {

void playWonGame(Display& display, const std::filesystem::path& pictures) {
  FakeKeys keys;
  FakeSpeaker speaker;
  FakeHost host;
  host.keys = &keys;
  host.time = {12, 0, 0, 50};  // the first game's word is SHIRT
  const Cycles guess = cyclesFromMilliseconds(static_cast<std::uint64_t>(kWinningGuessSeconds * 1000));
  // The guess falls at 600 ms, so this Enter comes at 300 ms, ahead of the word.
  keys.at(guess / 2, PcKey::character(13));
  for (char c : std::string("shirt")) keys.at(guess, PcKey::character(static_cast<std::uint8_t>(c)));
  keys.at(guess, PcKey::character(13));
  TextConsole console(Ports{display, keys, speaker, host}, programConsoleOptions(pictures));
  // A shell that returns normally fails the test too.
  EXPECT_THROW(runShell(console), EnoughFrames);
}

}  // namespace kalbosh::testing
