/*
 * Keeps at most one game in play and closes it in one place. A start opens it, scored rows are
 * added to it, and a win, a loss or leaving all go through end(), so a second ending finds nothing
 * to do.
 */
#include "platform/record/record_keeper.h"

#include <utility>

namespace kalbosh {

RecordKeeper::RecordKeeper(std::function<void(const PlayedGame&)> counted) : counted_(std::move(counted)) {}

void RecordKeeper::gameStarted(std::uint32_t state, bool preset) {
  end(GameOutcome::left);  // none in this game's flow, where a new game follows only an end
  PlayedGame game;
  game.challenge = preset;
  game.state = state;
  inPlay_ = std::move(game);
  lastStarted_ = state;
}

void RecordKeeper::rowScored(int /*row*/, std::string_view /*guess*/, const RowMarks& marks) {
  if (inPlay_ && inPlay_->rows.size() < kGuessesAllowed) inPlay_->rows.push_back(marks);
}

void RecordKeeper::gameWon(int /*guesses*/) { end(GameOutcome::won); }

void RecordKeeper::gameLost() { end(GameOutcome::lost); }

void RecordKeeper::leave() { end(GameOutcome::left); }

void RecordKeeper::end(GameOutcome outcome) {
  if (!inPlay_) return;
  // The game is moved out and the slot emptied before the callback runs, so the callback sees no
  // game in play.
  PlayedGame game = std::move(*inPlay_);
  inPlay_.reset();
  game.outcome = outcome;
  if (outcome != GameOutcome::left) lastFinished_ = game;
  if (counts(game) && counted_) counted_(game);
}

}  // namespace kalbosh
