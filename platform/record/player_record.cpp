/*
 * Counts games into a player's record and checks a record's figures against each other. countGame
 * changes the figures together, and consistent tests the relations this keeps, such as the wins by
 * guess adding up to the games won. Everything works on the values passed in, with no state
 * between calls.
 */
#include "platform/record/player_record.h"

#include <algorithm>
#include <numeric>

namespace kalbosh {

namespace {

bool allGreen(const RowMarks& row) {
  return std::all_of(row.begin(), row.end(), [](LetterMark m) { return m == LetterMark::green; });
}

}  // namespace

bool counts(const PlayedGame& game) { return game.outcome != GameOutcome::left || !game.rows.empty(); }

void countGame(PlayerRecord& record, const PlayedGame& game) {
  if (!counts(game)) return;
  ++record.played;
  if (game.challenge) ++record.challenges;
  if (game.outcome == GameOutcome::won) {
    ++record.won;
    // The clamp keeps the index inside winsByGuess even for a won game with no rows or more than
    // six.
    const std::size_t guess = std::clamp<std::size_t>(game.rows.size(), 1, kGuessesAllowed);
    ++record.winsByGuess[guess - 1];
    ++record.currentStreak;
    record.bestStreak = std::max(record.bestStreak, record.currentStreak);
  } else {
    record.currentStreak = 0;
  }
  if (game.outcome != GameOutcome::left) record.last = game;
}

int percentWon(const PlayerRecord& record) {
  if (record.played <= 0) return 0;
  const long long won = record.won, played = record.played;
  // Adding half the divisor rounds to nearest: 2 of 3 gives (400 + 3) / 6 = 67. The wide type
  // keeps won * 200 from overflowing.
  return static_cast<int>((won * 200 + played) / (played * 2));
}

bool consistent(const PlayerRecord& record) {
  const auto& w = record.winsByGuess;
  if (record.played < 0 || record.won < 0 || record.currentStreak < 0 || record.bestStreak < 0 ||
      record.challenges < 0 || std::any_of(w.begin(), w.end(), [](int n) { return n < 0; }))
    return false;
  const long long byGuess = std::accumulate(w.begin(), w.end(), 0LL);
  if (record.won > record.played || byGuess != record.won || record.challenges > record.played ||
      record.bestStreak > record.won || record.currentStreak > record.bestStreak)
    return false;
  // Games played without a last one are valid, since a game left early can count but does not
  // become the last.
  if (!record.last) return true;
  const PlayedGame& last = *record.last;
  if (record.played == 0 || last.rows.empty() || last.rows.size() > kGuessesAllowed) return false;
  const bool solved = allGreen(last.rows.back());
  // The rows were found not to be empty above, which back() and end() - 1 rely on.
  const bool earlierSolved = std::any_of(last.rows.begin(), last.rows.end() - 1, allGreen);
  switch (last.outcome) {
    case GameOutcome::won:
      return solved && !earlierSolved && record.won > 0;
    case GameOutcome::lost:
      return !solved && !earlierSolved && last.rows.size() == kGuessesAllowed;
    case GameOutcome::left:
      break;
  }
  return false;
}

}  // namespace kalbosh
