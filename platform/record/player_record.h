#pragma once
// The player's record: games played and won, the streaks of wins, the wins by guess and the last
// finished game, and the rules by which a game counts. Plain records and free operations; nothing
// here reads or writes a file.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/letter_mark.h"

namespace kalbosh {

inline constexpr int kGuessesAllowed = 6;

// How a game ended: won on its last row, lost after six wrong rows, or left by the player before
// either (Esc, Ctrl-C, the window closed).
enum class GameOutcome { won, lost, left };

// One game as far as it went.
struct PlayedGame {
  GameOutcome outcome = GameOutcome::left;
  std::vector<RowMarks> rows;  // the rows scored, 0 to 6; a won game's last is all green
  bool challenge = false;      // its secret word came from a challenge code, not the clock
  std::uint32_t state = 0;     // the generator's state after its reseed, which fixes the word
};

struct PlayerRecord {
  int played = 0;
  int won = 0;
  int currentStreak = 0;  // wins in a row up to the last game counted
  int bestStreak = 0;
  std::array<int, kGuessesAllowed> winsByGuess{};  // [n - 1]: the games won on guess n
  int challenges = 0;                              // of the games played, those from a challenge
  std::optional<PlayedGame> last;                  // the last game won or lost (never one left)
};

// Counts `game` into `record`. A won game: played, won, its guess and the streak go up. A lost
// one, or one left after at least one scored row, counts as a loss and ends the streak, so that
// leaving never keeps one; a game left before its first scored row counts nothing. Only a won
// or lost game becomes the last game.
void countGame(PlayerRecord& record, const PlayedGame& game);

// Whether countGame counts `game` at all.
bool counts(const PlayedGame& game);

// The share of games won, in whole per cent, rounded to nearest (0 with no games).
int percentWon(const PlayerRecord& record);

// Whether the figures hang together: none negative, no more won than played, the wins by guess
// adding up to the won, the streaks within them, a last game of the shape its outcome has.
bool consistent(const PlayerRecord& record);

}  // namespace kalbosh
