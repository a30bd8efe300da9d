#pragma once
// The record of one sitting of a program that keeps it in the record file (kalbosh,
// kalbosh-window): the game observer to hand the console, the games written on a thread of their
// own as they end, and at the end the record to show and the lines for standard error. The
// program's main only wires it: what its options mean lives here, once for both programs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record/player_record.h"
#include "platform/record/record_keeper.h"
#include "platform/record/record_summary.h"
#include "platform/record/record_writer.h"

namespace kalbosh {

class KeptRecord {
 public:
  // Kept in `path` (the record file); nothing: kept nowhere (--no-record), and then the sitting
  // shows nothing either.
  explicit KeptRecord(std::optional<std::filesystem::path> path);
  KeptRecord(const KeptRecord&) = delete;  // its keeper tells this object of each game
  KeptRecord& operator=(const KeptRecord&) = delete;

  // The observer for the console's ports; null when nothing is kept.
  GameObserver* observer() { return keeper_ ? &*keeper_ : nullptr; }

  // For a host that shows the figures while the sitting goes on (the window's title): as each
  // game of the sitting counts while it is played, `shown` gets, on the game's thread, the record
  // as the file held it when follow() was called with this sitting's games counted in (another
  // program's games show at the next start); never from finish(). Nothing when not kept.
  void follow(std::function<void(const PlayerRecord&)> shown);

  // The player leaves (the program's end, Esc, Ctrl-C, a signal, a closed window): a game in
  // play with a scored row counts as lost. Then waits for every write. Safe to call again.
  void finish();

  bool kept() const { return keeper_.has_value(); }
  // After finish: a game of this sitting was counted into the file.
  bool counted() const { return writer_ && writer_->written().has_value(); }
  // After finish: the record as last written, else as the file holds it; nothing when not kept.
  std::optional<PlayerRecord> record() const;
  // After finish: what went wrong or was set aside, one line each, without the program's name.
  std::vector<std::string> messages() const;

 private:
  std::optional<std::filesystem::path> path_;
  std::unique_ptr<RecordWriter> writer_;
  std::optional<RecordKeeper> keeper_;
  bool finished_ = false;
  std::vector<std::string> readMessages_;
  std::optional<PlayerRecord> read_;
  std::optional<PlayerRecord> followed_;  // what follow() shows
  std::function<void(const PlayerRecord&)> shown_;
};

// The state a --challenge code carries, or nothing; then `message` is the one line that says the
// code is not one of ours (the code shown with its control bytes escaped), without the program's
// name.
std::optional<std::uint32_t> challengeFromOption(std::string_view code, std::string& message);

// What `--record` prints: the record file's summary, or that there is no record yet. Lines for
// standard error (a file set aside, one that cannot be read) go to `messages`.
std::string recordReport(const std::filesystem::path& path, const SummaryStyle& style,
                         std::vector<std::string>& messages);

}  // namespace kalbosh
