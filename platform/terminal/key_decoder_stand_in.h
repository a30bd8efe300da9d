#pragma once
// Temporary: the interface of the key decoder, until the real one is merged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_key.h"

namespace kalbosh {

struct KeyDecoder {
  std::string pending;
  std::uint64_t pendingSinceMs = 0;
  bool kittyProtocol = false;
};

void decodeBytes(KeyDecoder&, std::string_view bytes, std::uint64_t nowMs, std::vector<PcKey>& keys,
                 std::vector<std::string>* replies = nullptr);
void decodeTimeout(KeyDecoder&, std::uint64_t nowMs, std::vector<PcKey>& keys);
std::optional<std::uint64_t> decodeDeadline(const KeyDecoder&);

}  // namespace kalbosh
