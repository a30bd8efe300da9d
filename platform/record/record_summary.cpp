/*
 * Puts a PlayerRecord into words: one short line of figures, or the full summary with bars and the
 * last game. A record of no games is turned away first in both, so the rest can take it that at
 * least one was played.
 */
#include "platform/record/record_summary.h"

#include <algorithm>

#include "platform/record/challenge_code.h"

namespace kalbosh {

namespace {

constexpr int kLongestBar = 20;

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string noRecordLine() {
  return "No record yet: a game counts once it is won or lost, or left after a scored row.\n";
}

std::string recordFiguresLine(const PlayerRecord& record) {
  if (record.played == 0) return {};
  return std::to_string(record.played) + " played, " + std::to_string(percentWon(record)) + "% won, streak " +
         std::to_string(record.currentStreak) + " (best " + std::to_string(record.bestStreak) + ")";
}

std::string recordSummary(const PlayerRecord& record, const SummaryStyle& style) {
  if (record.played == 0) return noRecordLine();
  std::string text = "Your record: " + plural(record.played, "game", "games") + " played, " +
                     std::to_string(percentWon(record)) + "% won, current streak " +
                     std::to_string(record.currentStreak) + ", best streak " +
                     std::to_string(record.bestStreak);
  if (record.challenges > 0) text += ", " + plural(record.challenges, "challenge", "challenges");
  text += "\nWins by guess:\n";
  // `most` is 0 when every game was lost, but the division below is reached only for n above 0,
  // where most is at least n. Adding half of most rounds to the nearest block: with a most of 5, 1
  // win gives (20 + 2) / 5 = 4 blocks and 3 wins give (60 + 2) / 5 = 12. The product is a long
  // long because a large count times 20 would overflow an int.
  const int most = *std::max_element(record.winsByGuess.begin(), record.winsByGuess.end());
  const std::string block = style.utf8 ? "\u2588" : "#";
  for (std::size_t g = 0; g < record.winsByGuess.size(); ++g) {
    const int n = record.winsByGuess[g];
    // Every guess that won at least once shows at least one block.
    const long long width =
        n == 0 ? 0 : std::max(1LL, (static_cast<long long>(n) * kLongestBar + most / 2) / most);
    text += "  " + std::to_string(g + 1) + "  ";
    for (long long i = 0; i < width; ++i) text += block;
    text += (width > 0 ? " " : "") + std::to_string(n) + "\n";
  }
  if (record.last) {
    const PlayedGame& last = *record.last;
    text += std::string("The last game (") + (last.challenge ? "a challenge, " : "") +
            (last.outcome == GameOutcome::won ? "won on guess " + std::to_string(last.rows.size()) : "lost") +
            "), to share:\n\n" + shareText(last, style.colours) +
            "\nThe same word for a friend: " + std::string(style.program) + " --challenge " +
            challengeCode(last.state) + "\n";
  }
  return text;
}

}  // namespace kalbosh
