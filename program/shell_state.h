#pragma once

namespace kalbosh {

// The flow of the program: each state has one routine, which returns the next state.
enum class ShellState { startUp, title, faq, newGame, turns, winCelebration, lossScreen, ended };

const char* shellStateName(ShellState s);

}  // namespace kalbosh
