#include "console/keyboard.h"

#include "console/console_error.h"

namespace kalbosh {

namespace {

// The F-key slot 0..11 of an unmodified function key's scan code, or -1.
int functionKeyIndex(std::uint8_t scanCode) {
  if (scanCode >= scan::f1 && scanCode < scan::f1 + 10) return scanCode - scan::f1;
  if (scanCode == scan::f11) return 10;
  if (scanCode == scan::f12) return 11;
  return -1;
}

std::string takePendingChar(Keyboard& k) {
  std::string one(1, k.pendingBound.front());
  k.pendingBound.erase(0, 1);
  return one;
}

// The next character of a bound text, if one is being delivered or the key taken now is a
// function key with a bound text; otherwise the key taken, in `key` (none when the queue is empty).
std::optional<std::string> takeBoundOrKey(Keyboard& k, std::optional<PcKey>& key) {
  key.reset();
  if (!k.pendingBound.empty()) return takePendingChar(k);
  if (k.queue.empty()) return std::nullopt;
  key = k.queue.front();
  k.queue.pop_front();
  if (key->kind != PcKey::Kind::extended) return std::nullopt;
  const int slot = functionKeyIndex(key->scan);
  if (slot < 0 || k.boundTexts[static_cast<std::size_t>(slot)].empty()) return std::nullopt;
  // Looked up now, so it is the text bound at the moment the key is taken.
  k.pendingBound = k.boundTexts[static_cast<std::size_t>(slot)];
  return takePendingChar(k);
}

}  // namespace

void pushKey(Keyboard& k, const PcKey& key) {
  if (k.queue.size() < kKeyQueueCapacity) k.queue.push_back(key);
}

int functionKeySlot(int keyNumber) {
  if (keyNumber >= 1 && keyNumber <= 10) return keyNumber - 1;
  if (keyNumber == 30 || keyNumber == 31) return keyNumber - 20;
  if (keyNumber >= 15 && keyNumber <= 26) return -1;
  throw ConsoleError(error::illegalFunctionCall);
}

std::string takeForPoll(Keyboard& k) {
  for (;;) {
    std::optional<PcKey> key;
    if (auto bound = takeBoundOrKey(k, key)) return *bound;
    if (!key) return {};
    switch (key->kind) {
      case PcKey::Kind::character:
        return std::string(1, static_cast<char>(key->code));
      case PcKey::Kind::extended:
        return std::string{'\0', static_cast<char>(key->scan)};
      case PcKey::Kind::ctrlBreak:
        continue;  // dropped; the next key is taken instead
      case PcKey::Kind::none:
        return {};
    }
  }
}

std::optional<std::string> takeForWait(Keyboard& k) {
  for (;;) {
    std::optional<PcKey> key;
    if (auto bound = takeBoundOrKey(k, key)) return *bound;
    if (!key) return std::nullopt;
    switch (key->kind) {
      case PcKey::Kind::character:
        return std::string(1, static_cast<char>(key->code));
      case PcKey::Kind::extended:
      case PcKey::Kind::ctrlBreak:
        return std::string(1, '\0');
      case PcKey::Kind::none:
        continue;  // dropped; waiting goes on
    }
  }
}

}  // namespace kalbosh
