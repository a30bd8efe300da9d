#pragma once
// The least (or greatest) of the last N values of a noisy reading.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kalbosh {

template <std::size_t N>
class RecentExtreme {
 public:
  explicit RecentExtreme(bool least) : least_(least) {}
  void add(std::int64_t v) { values_[count_++ % N] = v; }
  void clear() { count_ = 0; }
  bool any() const { return count_ > 0; }
  std::int64_t value() const {
    const std::size_t n = std::min(count_, N);
    std::int64_t best = values_[0];
    for (std::size_t i = 1; i < n; ++i)
      best = least_ ? std::min(best, values_[i]) : std::max(best, values_[i]);
    return best;
  }

 private:
  bool least_;
  std::array<std::int64_t, N> values_{};
  std::size_t count_ = 0;
};

}  // namespace kalbosh
