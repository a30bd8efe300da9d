#pragma once
// Waiting on a condition that another process or thread makes true, instead of a fixed sleep.

#include <chrono>
#include <functional>

namespace kalbosh::testing {

// Checks `done` every `step` until it holds or `limit` has passed; whether it held.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
             std::chrono::milliseconds step = std::chrono::milliseconds(50));

}  // namespace kalbosh::testing
