#include "hosts/web/web_record.h"

#include <string>
#include <utility>

#include "hosts/web/page_bridge.h"
#include "platform/record/challenge_code.h"
#include "platform/record/record_text.h"
#include "platform/record/share_text.h"

namespace kalbosh {

namespace {

// "Share" gives this game's result and code.
void offerShare(const PlayedGame& game) {
  pageRecord("share", shareText(game, ShareColours::pc));
  pageRecord("share-contrast", shareText(game, ShareColours::contrast));
  pageRecord("shared-code", challengeCode(game.state));
}

}  // namespace

// The last game kept is there to share from the start: a page reloaded (or put back by a phone
// that dropped it) after a game still shares it.
WebRecord::WebRecord() : keeper_([this](const PlayedGame& game) { finished(game); }) {
  if (const PlayerRecord kept = current(); kept.last) offerShare(*kept.last);
}

// Read afresh each time: another tab may have counted a game since.
PlayerRecord WebRecord::current() {
  if (untouched_) return visit_;
  const std::optional<std::string> text = pageRecord("read", {});
  if (!text || text->empty()) return {};
  RecordTextReading reading = readRecordText(*text);
  // A damaged entry, or one of a later version, is left in place: the page says it is not kept.
  if (reading.verdict != RecordTextReading::Verdict::ok) {
    untouched_ = true;
    pageRecord(reading.verdict == RecordTextReading::Verdict::later ? "later" : "damaged", reading.problem);
    return visit_;
  }
  return reading.record;
}

void WebRecord::gameStarted(std::uint32_t state, bool preset) {
  keeper_.gameStarted(state, preset);
  pageRecord("started", challengeCode(state));
}

void WebRecord::rowScored(int row, std::string_view guess, const RowMarks& marks) {
  keeper_.rowScored(row, guess, marks);
  pageRecord("row", std::string(guess) + " " + rowLetters(marks));
  if (row == 1 && keeper_.inPlay()) {
    before_ = current();
    PlayerRecord left = before_;
    PlayedGame game = *keeper_.inPlay();
    game.outcome = GameOutcome::left;
    countGame(left, game);
    keep(left);
    leftKept_ = recordText(left);
  }
}

void WebRecord::gameWon(int guesses) { keeper_.gameWon(guesses); }

void WebRecord::gameLost() { keeper_.gameLost(); }

void WebRecord::keep(const PlayerRecord& record) {
  visit_ = record;
  pageRecord("keep", recordText(record));
}

void WebRecord::finished(const PlayedGame& game) {
  PlayerRecord record = current();
  const std::optional<std::string> leftKept = std::exchange(leftKept_, std::nullopt);
  if (leftKept && recordText(record) == *leftKept) {
    record = before_;  // counted from the record before it, its streak among it
  } else if (leftKept) {
    // Another tab counted a game over this one's loss: the loss goes, this game comes last.
    PlayerRecord over = record;
    --over.played;
    if (game.challenge) --over.challenges;
    if (consistent(over)) record = over;
  }
  countGame(record, game);
  keep(record);
  if (game.outcome != GameOutcome::left) offerShare(game);
}

std::optional<std::uint32_t> pageChallenge() {
  const std::optional<std::string> code = pageRecord("challenge", {});
  if (!code || code->empty()) return std::nullopt;
  const std::optional<std::uint32_t> state = challengeState(*code);
  if (!state) pageRecord("foreign-code", *code);
  return state;
}

}  // namespace kalbosh
