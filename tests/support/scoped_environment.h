#pragma once
// Environment variables changed for a test and given back as they were when it ends.

#include <map>
#include <optional>
#include <string>

namespace kalbosh::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets `name` to `value`, or removes it when there is none.
  void set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::map<std::string, std::optional<std::string>> saved_;  // the values before the first change
};

}  // namespace kalbosh::testing
