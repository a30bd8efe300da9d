/*
 * Gives GoogleTest a readable form of a key for its failure messages.
 */
#pragma once
// How failing tests show a PC key.

#include <ostream>

#include "console/pc_key.h"

namespace kalbosh {

// Must stay in the namespace of PcKey, where GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(const PcKey& k, std::ostream* os) {
  switch (k.kind) {
    case PcKey::Kind::character:
      *os << "char " << int(k.code);
      break;
    case PcKey::Kind::extended:
      *os << "scan " << int(k.scan);
      break;
    case PcKey::Kind::ctrlBreak:
      *os << "ctrlBreak";
      break;
    case PcKey::Kind::none:
      *os << "noCode";
      break;
  }
}

}  // namespace kalbosh
