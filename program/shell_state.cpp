/*
 * Maps each shell state to a string literal spelled like its enumerator, so the caller has nothing
 * to free.
 */
#include "program/shell_state.h"

namespace kalbosh {

const char* shellStateName(ShellState s) {
  switch (s) {
    case ShellState::startUp:
      return "startUp";
    case ShellState::title:
      return "title";
    case ShellState::faq:
      return "faq";
    case ShellState::newGame:
      return "newGame";
    case ShellState::turns:
      return "turns";
    case ShellState::winCelebration:
      return "winCelebration";
    case ShellState::lossScreen:
      return "lossScreen";
    case ShellState::ended:
      return "ended";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an integer.
  return "?";
}

}  // namespace kalbosh
