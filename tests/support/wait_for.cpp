#include "tests/support/wait_for.h"

#include <thread>

namespace kalbosh::testing {

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             std::chrono::milliseconds step) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(step);
  }
  // Once more after the limit, so a slow machine that overslept the last step still sees it.
  return done();
}

}  // namespace kalbosh::testing
