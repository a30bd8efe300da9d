/*
 * Passes games from the caller to one worker thread through a queue guarded by a mutex. post()
 * adds a game and wakes the worker, run() counts them one by one in the order posted, and finish()
 * sets a flag and joins the thread.
 */
#include "platform/record/record_writer.h"

#include <utility>

#include "platform/record/record_file.h"

namespace kalbosh {

// thread_ is declared last in the class, so the members run() uses are built before it starts.
RecordWriter::RecordWriter(std::filesystem::path path) : path_(std::move(path)), thread_([this] { run(); }) {}

RecordWriter::~RecordWriter() { finish(); }

void RecordWriter::post(const PlayedGame& game) {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (finishing_) return;
    queue_.push_back(game);
  }
  wake_.notify_one();
}

void RecordWriter::finish() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    finishing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void RecordWriter::run() {
  for (;;) {
    PlayedGame game;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      wake_.wait(hold, [this] { return finishing_ || !queue_.empty(); });
      // Tests the queue and not the flag, so games posted before finish() are still counted.
      if (queue_.empty()) return;
      game = std::move(queue_.front());
      queue_.pop_front();
    }
    RecordFileResult result;
    std::string error;
    // Runs without the mutex, so post() need not wait for the file.
    const bool done = countIntoRecordFile(path_, game, result, error);
    const std::lock_guard<std::mutex> hold(mutex_);
    for (std::string& notice : result.notices) messages_.push_back(std::move(notice));
    if (done)
      written_ = result.record;
    else
      messages_.push_back("the record is not kept: " + error);
  }
}

}  // namespace kalbosh
