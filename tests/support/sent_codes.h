#pragma once
// The control sequences in what the terminal renderer or the terminal program sent, for the
// tests of which colour codes each colour step may send.

#include <string>
#include <vector>

namespace kalbosh::testing {

struct SentCodes {
  std::vector<std::vector<int>> sgr;     // each SGR's parameters, an empty one as 0
  std::vector<std::string> paletteSets;  // each OSC 4 that sets an entry, up to its terminator
  int oscs = 0;                          // operating system commands of every kind
};

SentCodes sentCodes(const std::string& bytes);

// An SGR parameter of the sixteen colours: a reset, a foreground or a background.
bool sixteenColourCode(int v);

}  // namespace kalbosh::testing
