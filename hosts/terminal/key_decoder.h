#pragma once
// Turns the bytes a terminal sends into PC keys: character codes and BIOS scan codes. The bytes
// are parsed into key strokes (key_parser.h, which says what terminals it understands and how it
// times out a lone Esc), and each stroke is given the PC's meaning (platform/keys/pc_key_map.h).
// All it keeps between reads is the parser's state, a KeyParser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_key.h"
#include "hosts/terminal/key_parser.h"

namespace kalbosh {

// Decodes bytes that arrived at nowMs; complete keys are appended to keys. Complete terminal
// replies that are not keys go to *replies as raw strings when replies is given, else are dropped.
void decodeBytes(KeyParser&, std::string_view bytes, std::uint64_t nowMs, std::vector<PcKey>& keys,
                 std::vector<std::string>* replies = nullptr);

// No bytes came by nowMs: a lone Esc (or an incomplete sequence) that waited past the timeout is resolved.
void decodeTimeout(KeyParser&, std::uint64_t nowMs, std::vector<PcKey>& keys);

// When decodeTimeout is due, if anything is pending.
inline std::optional<std::uint64_t> decodeDeadline(const KeyParser& d) { return parseDeadline(d); }

}  // namespace kalbosh
