/*
 * Remembers what a variable held before set() first touched it, and the destructor writes that
 * back.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>

namespace kalbosh::testing {

namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) put(name, value);
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value) {
  if (!saved_.count(name)) {
    const char* old = std::getenv(name.c_str());
    // The text is copied because a later setenv may invalidate getenv's pointer; nullopt marks an
    // absent variable.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  put(name, value);
}

}  // namespace kalbosh::testing
