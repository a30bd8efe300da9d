/*
 * Runs terminal bytes, or the passing of time, through the key parser and maps the resulting
 * strokes to PC keys. Parser state carries over between calls in the caller's KeyParser, while the
 * stroke list lives for one call.
 */
#include "hosts/terminal/key_decoder.h"

#include "platform/keys/pc_key_map.h"

namespace kalbosh {
namespace {

// Keeps the order of the strokes and drops those without a PC key.
void toPcKeys(const std::vector<KeyStroke>& strokes, std::vector<PcKey>& keys) {
  for (const KeyStroke& stroke : strokes)
    if (auto key = pcKeyFor(stroke)) keys.push_back(*key);
}

}  // namespace

void decodeBytes(KeyParser& d, std::string_view bytes, std::uint64_t nowMs, std::vector<PcKey>& keys,
                 std::vector<std::string>* replies) {
  std::vector<KeyStroke> strokes;
  parseBytes(d, bytes, nowMs, strokes, replies);
  toPcKeys(strokes, keys);
}

void decodeTimeout(KeyParser& d, std::uint64_t nowMs, std::vector<PcKey>& keys) {
  std::vector<KeyStroke> strokes;
  parseTimeout(d, nowMs, strokes);
  toPcKeys(strokes, keys);
}

}  // namespace kalbosh
