#pragma once
// The codes a key from the PC keyboard BIOS may carry: what a decoder may ever hand out.

#include "console/pc_key.h"

namespace kalbosh::testing {

inline bool isBiosKey(const PcKey& k) {
  switch (k.kind) {
    case PcKey::Kind::character:
      return k.code >= 1 && k.scan == 0;
    case PcKey::Kind::ctrlBreak:
    case PcKey::Kind::none:
      return k.code == 0 && k.scan == 0;
    case PcKey::Kind::extended:
      break;
  }
  if (k.code != 0) return false;
  const int s = k.scan;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (s == scan::altLetter(c)) return true;
  return s == 3 || s == scan::shiftTab || (s >= 59 && s <= 68) || s == 71 || s == 72 || s == 73 || s == 75 ||
         s == 77 || (s >= 79 && s <= 113) || (s >= 115 && s <= 140);
}

}  // namespace kalbosh::testing
