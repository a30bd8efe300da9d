#pragma once
// A call made on a thread of its own, so that a test can tell whether it returns within a
// deadline while something still holds it (a wedged device, a stopped server), and let that go
// before the thread is joined.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kalbosh::testing {

class BackgroundCall {
 public:
  explicit BackgroundCall(std::function<void()> call)
      : thread_([this, call = std::move(call)] { run(call); }) {}
  BackgroundCall(const BackgroundCall&) = delete;
  BackgroundCall& operator=(const BackgroundCall&) = delete;
  ~BackgroundCall() { join(); }

  bool returnedWithin(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return returned_.wait_for(lock, deadline, [this] { return done_; });
  }
  // Waits for the call however long it takes.
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run(const std::function<void()>& call) {
    call();
    std::lock_guard lock(mutex_);
    done_ = true;
    returned_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable returned_;
  bool done_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace kalbosh::testing
