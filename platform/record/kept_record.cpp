/*
 * Joins one sitting's games to the record file. The keeper's callback posts each game to the
 * writer and, after follow(), counts it into a copy in memory for display. finish() ends the game
 * in play, waits for the writer and reads the file again only when nothing was written; record()
 * and messages() then answer from both sources. Without a path there is neither writer nor keeper,
 * and these calls do nothing or return nothing.
 */
#include "platform/record/kept_record.h"

#include <utility>

#include "platform/files/shown_name.h"
#include "platform/record/challenge_code.h"
#include "platform/record/record_file.h"
#include "platform/record/record_summary.h"

namespace kalbosh {

KeptRecord::KeptRecord(std::optional<std::filesystem::path> path) : path_(std::move(path)) {
  if (!path_) return;
  // The writer is made before the keeper, whose callback uses it without a check.
  writer_ = std::make_unique<RecordWriter>(*path_);
  keeper_.emplace([this](const PlayedGame& game) {
    writer_->post(game);
    if (followed_ && shown_) {
      countGame(*followed_, game);
      shown_(*followed_);
    }
  });
}

void KeptRecord::follow(std::function<void(const PlayerRecord&)> shown) {
  if (!path_) return;
  RecordFileResult result;
  std::string error;
  if (!readRecordFile(*path_, result, error)) readMessages_.push_back("the record cannot be read: " + error);
  readMessages_.insert(readMessages_.end(), result.notices.begin(), result.notices.end());
  // After a failed read this is an empty record, so the figures shown start from zero.
  followed_ = result.record;
  shown_ = std::move(shown);
}

void KeptRecord::finish() {
  if (finished_ || !keeper_) return;
  finished_ = true;
  shown_ = nullptr;  // the host may have nothing left to show the figures in
  // The keeper leaves first, so that a game it reports now is still posted before the writer
  // finishes.
  keeper_->leave();
  writer_->finish();
  if (writer_->written()) return;
  // No game counted in this sitting: the record as it was, for the lines at the end.
  RecordFileResult result;
  std::string error;
  if (readRecordFile(*path_, result, error)) {
    if (result.found) read_ = result.record;
  } else {
    readMessages_.push_back("the record cannot be read: " + error);
  }
  readMessages_.insert(readMessages_.end(), result.notices.begin(), result.notices.end());
}

std::optional<PlayerRecord> KeptRecord::record() const {
  if (writer_ && writer_->written()) return writer_->written();
  return read_;
}

std::vector<std::string> KeptRecord::messages() const {
  std::vector<std::string> all = writer_ ? writer_->messages() : std::vector<std::string>{};
  all.insert(all.end(), readMessages_.begin(), readMessages_.end());
  return all;
}

std::optional<std::uint32_t> challengeFromOption(std::string_view code, std::string& message) {
  const std::optional<std::uint32_t> state = challengeState(code);
  if (!state)
    message = "the challenge code " + quotedText(code, 40) + " is not one of ours; playing an ordinary game";
  return state;
}

std::string recordReport(const std::filesystem::path& path, const SummaryStyle& style,
                         std::vector<std::string>& messages) {
  RecordFileResult result;
  std::string error;
  if (!readRecordFile(path, result, error)) {
    messages.push_back("the record cannot be read: " + error);
    return {};
  }
  messages.insert(messages.end(), result.notices.begin(), result.notices.end());
  // A file just set aside also ends here: its notice is in `messages` and nothing was found.
  if (!result.found) return noRecordLine();
  return recordSummary(result.record, style);
}

}  // namespace kalbosh
