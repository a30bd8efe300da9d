// Feeds arbitrary bytes to the key decoder in arbitrary reads at arbitrary times.
// Every key must be a PC key, pending must stay bounded, nothing may be left after the last
// timeout, and cutting the bytes into reads that follow each other closely must not change
// the keys or the replies.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"
#include "tests/support/bios_key.h"

namespace {

using namespace kalbosh;
using kalbosh::testing::isBiosKey;

void check(bool ok) {
  if (!ok) std::abort();
}

void checkState(const KeyParser& d) {
  check(d.pending.size() <= kMaxSequenceBytes);
  check(decodeDeadline(d).has_value() == !d.pending.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool kitty = in.ConsumeBool();
  // Answers to the start-up queries due until a moment the input chooses (0: none are).
  const std::uint64_t repliesDueUntil = in.ConsumeIntegralInRange<std::uint64_t>(0, 4 * kReplyTimeoutMs);

  struct Read {
    std::string bytes;
    std::uint64_t gapMs;
    bool timeoutCall;
  };
  std::vector<Read> reads;
  std::string all;
  while (in.remaining_bytes() > 0) {
    Read r;
    r.gapMs = in.ConsumeIntegralInRange<std::uint64_t>(0, 2 * kReplyTimeoutMs);
    r.timeoutCall = in.ConsumeBool();
    r.bytes = in.ConsumeRandomLengthString(64);
    all += r.bytes;
    reads.push_back(std::move(r));
  }

  // At the times the input chose.
  {
    KeyParser d;
    d.kittyProtocol = kitty;
    d.repliesDueUntilMs = repliesDueUntil;
    std::vector<PcKey> keys;
    std::vector<std::string> replies;
    std::uint64_t now = 0;
    for (const Read& r : reads) {
      now += r.gapMs;
      if (r.timeoutCall) {
        decodeTimeout(d, now, keys);
        checkState(d);
      }
      decodeBytes(d, r.bytes, now, keys, &replies);
      checkState(d);
    }
    decodeTimeout(d, now + std::max(kSequenceTimeoutMs, kReplyTimeoutMs), keys);
    check(d.pending.empty());
    for (const PcKey& k : keys) check(isBiosKey(k));
    for (const std::string& reply : replies) check(!reply.empty() && reply.size() <= kMaxSequenceBytes);
  }

  // In one read, and in the same reads 1 ms apart: the same keys and replies, with answers due
  // throughout or not at all.
  {
    KeyParser whole, split;
    whole.kittyProtocol = split.kittyProtocol = kitty;
    whole.repliesDueUntilMs = split.repliesDueUntilMs = repliesDueUntil > 0 ? 10'000'000 : 0;
    std::vector<PcKey> wholeKeys, splitKeys;
    std::vector<std::string> wholeReplies, splitReplies;
    decodeBytes(whole, all, 0, wholeKeys, &wholeReplies);
    decodeTimeout(whole, 1'000'000, wholeKeys);
    std::uint64_t now = 0;
    for (const Read& r : reads) {
      if (r.bytes.empty()) continue;
      decodeBytes(split, r.bytes, now++, splitKeys, &splitReplies);
    }
    decodeTimeout(split, 1'000'000, splitKeys);
    check(wholeKeys == splitKeys);
    check(wholeReplies == splitReplies);
  }
  return 0;
}
