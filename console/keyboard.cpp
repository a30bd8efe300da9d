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

// A function key with a bound text starts delivering it; returns its first character.
std::optional<std::string> startBound(Keyboard& k, const PcKey& key) {
  if (key.kind != PcKey::Kind::extended) return std::nullopt;
  int slot = functionKeyIndex(key.scan);
  if (slot < 0 || k.boundTexts[slot].empty()) return std::nullopt;
  k.pendingBound = k.boundTexts[slot];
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
  if (!k.pendingBound.empty()) return takePendingChar(k);
  while (!k.queue.empty()) {
    PcKey key = k.queue.front();
    k.queue.pop_front();
    if (auto bound = startBound(k, key)) return *bound;
    switch (key.kind) {
      case PcKey::Kind::character: return std::string(1, static_cast<char>(key.code));
      case PcKey::Kind::extended: return std::string{'\0', static_cast<char>(key.scan)};
      case PcKey::Kind::ctrlBreak: continue;  // dropped; the next key is taken instead
      case PcKey::Kind::none: return {};
    }
  }
  return {};
}

std::optional<std::string> takeForWait(Keyboard& k) {
  if (!k.pendingBound.empty()) return takePendingChar(k);
  while (!k.queue.empty()) {
    PcKey key = k.queue.front();
    k.queue.pop_front();
    if (auto bound = startBound(k, key)) return *bound;
    switch (key.kind) {
      case PcKey::Kind::character: return std::string(1, static_cast<char>(key.code));
      case PcKey::Kind::extended:
      case PcKey::Kind::ctrlBreak: return std::string(1, '\0');
      case PcKey::Kind::none: continue;
    }
  }
  return std::nullopt;
}

}  // namespace kalbosh
