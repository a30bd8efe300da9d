/*
 * Scans the sent bytes once for escape sequences and keeps the colour settings among them.
 * sentCodes hands each ESC ] to noteOsc and the parameters of each finished ESC [ sequence ending
 * in m to sgrParameters.
 */
#include "tests/support/sent_codes.h"

#include <sstream>

namespace kalbosh::testing {
namespace {

bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7e; }

std::vector<int> sgrParameters(const std::string& params) {
  std::vector<int> n;
  std::stringstream in(params);
  for (std::string p; std::getline(in, p, ';');) n.push_back(p.empty() ? 0 : std::stoi(p));
  if (n.empty()) n.push_back(0);
  return n;
}

// Notes the operating system command at `at`, and whether it sets a palette entry.
void noteOsc(const std::string& bytes, std::size_t at, SentCodes& codes) {
  ++codes.oscs;
  const std::size_t end = bytes.find("\x1b\\", at);
  // A ";rgb:" beyond this command's terminator belongs to a later one, so a mere query of an entry
  // does not count as setting it.
  if (bytes.compare(at, 4, "\x1b]4;") == 0 && bytes.find(";rgb:", at) < end)
    codes.paletteSets.push_back(bytes.substr(at, end - at));
}

}  // namespace

SentCodes sentCodes(const std::string& bytes) {
  SentCodes codes;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (bytes[i + 1] == ']') noteOsc(bytes, i, codes);
    if (bytes[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < bytes.size() && !isFinalByte(bytes[end])) ++end;
    if (end < bytes.size() && bytes[end] == 'm')
      codes.sgr.push_back(sgrParameters(bytes.substr(i + 2, end - i - 2)));
    // An unfinished sequence leaves end at the size, which ends the scan with nothing recorded.
    i = end;
  }
  return codes;
}

// 38 and 48 fall between the ranges, so extended colours fail, as do the default colours 39 and
// 49.
bool sixteenColourCode(int v) {
  return v == 0 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47) || (v >= 90 && v <= 97) ||
         (v >= 100 && v <= 107);
}

}  // namespace kalbosh::testing
