#pragma once
// The key queue, the bound texts of the function keys, and how a key taken from the queue
// becomes the text that pollKey or waitKey gives.

#include <array>
#include <deque>
#include <optional>
#include <string>

#include "console/pc_key.h"

namespace kalbosh {

inline constexpr std::size_t kKeyQueueCapacity = 256;  // keys beyond it are dropped

struct Keyboard {
  std::deque<PcKey> queue;
  std::array<std::string, 12> boundTexts;  // F1..F12
  std::string pendingBound;                // rest of a bound text still to be delivered
};

void pushKey(Keyboard& k, const PcKey& key);  // drops the key when the queue is full

// Key number of bindFunctionKey to F-key index 0..11, or -1 for numbers that bind nothing
// (15..26) ; error 5 for the numbers that are refused.
int functionKeySlot(int keyNumber);

// One read by pollKey: the empty text when nothing is waiting or the key yields nothing.
std::string takeForPoll(Keyboard& k);
// One read by waitKey: a one-character text, or nullopt when the queue has nothing usable yet
// (keys that yield nothing are dropped on the way).
std::optional<std::string> takeForWait(Keyboard& k);

}  // namespace kalbosh
