#pragma once
// The game observer every host that keeps a record uses: it follows the game in play from what
// the console tells it and hands each game that counts to the host when it ends, or when the
// player leaves it (Esc, Ctrl-C, a closed window: the host says so with leave()).

#include <cstdint>
#include <functional>
#include <optional>

#include "console/ports.h"
#include "platform/record/player_record.h"

namespace kalbosh {

class RecordKeeper final : public GameObserver {
 public:
  // `counted` gets each game that counts (player_record.h: counts), once, as it ends.
  explicit RecordKeeper(std::function<void(const PlayedGame&)> counted);

  void gameStarted(std::uint32_t state, bool preset) override;
  void rowScored(int row, std::string_view guess, const RowMarks& marks) override;
  void gameWon(int guesses) override;
  void gameLost() override;

  // The sitting ends: a game in play with a scored row counts as left, and nothing after.
  void leave();

  // The game in play (from its start to its end), else nothing.
  const std::optional<PlayedGame>& inPlay() const { return inPlay_; }
  // The last game of this sitting won or lost.
  const std::optional<PlayedGame>& lastFinished() const { return lastFinished_; }
  // The generator's state of the game started last, finished or not: its challenge code's.
  std::optional<std::uint32_t> lastStartedState() const { return lastStarted_; }

 private:
  void end(GameOutcome outcome);

  std::function<void(const PlayedGame&)> counted_;
  std::optional<PlayedGame> inPlay_;
  std::optional<PlayedGame> lastFinished_;
  std::optional<std::uint32_t> lastStarted_;
};

}  // namespace kalbosh
