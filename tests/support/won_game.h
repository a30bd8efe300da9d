#pragma once
// A won game played on fake ports with the built pictures: SHIRT guessed at once, then the
// winner's prompt left to flicker. The display sees every frame and ends the run by throwing
// EnoughFrames.

#include <filesystem>

#include "console/ports.h"

namespace kalbosh::testing {

struct EnoughFrames {};

// Machine time of the winning guess's Enter; the frames before it show the title and the board.
inline constexpr double kWinningGuessSeconds = 0.6;

void playWonGame(Display& display, const std::filesystem::path& pictures);

}  // namespace kalbosh::testing
