// Temporary: plain characters, Esc, and terminal replies, until the real decoder is merged.
#include "platform/terminal/key_decoder_stand_in.h"

namespace kalbosh {

// Consumes `pending` from the front, so a sequence split across two reads is completed by the next
// call. Whatever follows `i` when the loop stops is kept.
void decodeBytes(KeyDecoder& d, std::string_view bytes, std::uint64_t nowMs, std::vector<PcKey>& keys,
                 std::vector<std::string>* replies) {
  if (d.pending.empty()) d.pendingSinceMs = nowMs;
  d.pending.append(bytes);
  std::string& s = d.pending;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b != 0x1b) {
      if (b == 0x7f) b = 8;
      // Bytes from 0x80 up are dropped, so a UTF-8 letter gives no key.
      if (b < 0x80) keys.push_back(PcKey::character(b));
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // a lone Esc so far
    std::size_t end = std::string::npos;
    if (s[i + 1] == '[') {
      // A byte from 0x40 to 0x7e ends the sequence: in Esc [ 2 7 u, the digits are passed over and
      // `u` gives `end` = i + 5.
      for (std::size_t k = i + 2; k < s.size(); ++k)
        if (s[k] >= 0x40 && s[k] <= 0x7e) {
          end = k + 1;
          break;
        }
    } else if (s[i + 1] == 'O') {
      if (i + 2 >= s.size()) break;
      if (s[i + 2] == 'P') keys.push_back(PcKey::extended(scan::f1));
      i += 3;
      continue;
    } else if (s[i + 1] == ']' || s[i + 1] == 'P') {
      for (std::size_t k = i + 2; k < s.size(); ++k) {
        if (s[k] == 7) { end = k + 1; break; }
        if (s[k] == 0x1b && k + 1 < s.size() && s[k + 1] == '\\') { end = k + 2; break; }
      }
    } else {
      // Only the Esc is consumed; the byte after it is decoded on the next turn, so Esc a gives
      // 27, then a.
      keys.push_back(PcKey::character(27));
      ++i;
      continue;
    }
    if (end == std::string::npos) break;
    std::string seq = s.substr(i, end - i);
    if (replies && (seq[1] == ']' || seq[1] == 'P' || (seq.size() > 2 && seq[2] == '?'))) replies->push_back(seq);
    // Other complete sequences are swallowed without a key.
    if (seq == "\x1b[27u") keys.push_back(PcKey::character(27));
    i = end;
  }
  s.erase(0, i);
  d.pendingSinceMs = nowMs;
}

void decodeTimeout(KeyDecoder& d, std::uint64_t nowMs, std::vector<PcKey>& keys) {
  // Only a lone Esc becomes a key here; a longer unfinished sequence keeps waiting.
  if (d.pending == "\x1b" && nowMs >= d.pendingSinceMs + 50) {
    keys.push_back(PcKey::character(27));
    d.pending.clear();
  }
}

std::optional<std::uint64_t> decodeDeadline(const KeyDecoder& d) {
  if (d.pending.empty()) return std::nullopt;
  return d.pendingSinceMs + 50;
}

}  // namespace kalbosh
