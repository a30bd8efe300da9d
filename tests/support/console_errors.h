#pragma once
// Which console error an action raises.

#include "console/console_error.h"

namespace kalbosh::testing {

// The number of the ConsoleError that `action` raises, or 0 when it raises none.
template <class Action>
int errorRaisedBy(Action&& action) {
  try {
    action();
  } catch (const ConsoleError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace kalbosh::testing
