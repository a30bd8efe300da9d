#pragma once
// Counts games into the record file on a thread of its own, so that the game never waits on the
// lock or the disk: post() returns at once, finish() waits for what was posted.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/record/player_record.h"

namespace kalbosh {

class RecordWriter {
 public:
  explicit RecordWriter(std::filesystem::path path);
  ~RecordWriter();  // finishes
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void post(const PlayedGame& game);
  // Waits until every game posted is in the file (or has failed), and stops the thread.
  void finish();

  // After finish: the record as last written, else nothing.
  const std::optional<PlayerRecord>& written() const { return written_; }
  // After finish: the notices and errors met, one line each, without the program's name.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  void run();

  std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<PlayedGame> queue_;
  bool finishing_ = false;
  std::optional<PlayerRecord> written_;
  std::vector<std::string> messages_;
  std::thread thread_;
};

}  // namespace kalbosh
