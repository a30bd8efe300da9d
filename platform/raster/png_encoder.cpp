/*
 * Turns RGBA pixels into the bytes of a PNG in memory. encodePng drops alpha and puts a filter
 * byte before each row, zlibCompress packs those bytes into one deflate block, and chunk frames
 * each part with its length and CRC. The compressor goes through the data once: EarlierPlaces
 * looks for a match at the current place, a match or one literal goes out through BitWriter, and
 * the bytes passed over are then inserted for later places to refer to. BitWriter appends to the
 * same vector that takes the Adler-32 at the end, so it has to be flushed before that.
 */
#include "platform/raster/png_encoder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kalbosh {

namespace {

// Each entry is what eight single-bit steps make of one low byte, so that crc32 can take a byte
// per step. Entry 128 is 0xEDB88320: seven shifts bring its bit to the bottom and the eighth
// applies the polynomial.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}();

// Deflate's lengths 3..258 and distances 1..32768: the base of each code and its extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
// Base 227 with five extra bits would reach 258 too, but codeOf takes the last base not above the
// value, so 258 gets its own code with no extra bits.
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Both the farthest distance the codes can express (24577 + 8191) and the number of slots in
// previous_.
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3, kMaxMatch = 258;
constexpr int kHashBits = 15;
// Bounds the search at each place, at the price of missing a longer match further down the chain.
constexpr int kChainDepth = 16;

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // `count` bits of `value`, least significant first, as deflate packs them.
  void bits(std::uint32_t value, int count) {
    // Fewer than 8 bits wait between calls, so 32 more fit in the 64-bit buffer. `value` must have
    // no bits set above `count`, or they would mix with the bits that follow.
    buffer_ |= static_cast<std::uint64_t>(value) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // A Huffman code goes most significant bit first.
  void code(std::uint32_t value, int length) {
    // bits() sends the lowest bit first, so the code is mirrored: 00011 of length 5 becomes 11000.
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((value >> i) & 1) << (length - 1 - i);
    bits(reversed, length);
  }
  void flush() {
    // The unused high bits of the last byte are zero.
    if (filled_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// A literal/length symbol 0..287 in deflate's fixed code.
void fixedSymbol(BitWriter& w, std::uint32_t symbol) {
  // The four ranges have codes of 8, 9, 7 and 8 bits: symbol 65 is 0x71 in 8 bits, symbol 144 is
  // 0x190 in 9, and symbol 256 is 0 in 7.
  if (symbol < 144)
    w.code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    w.code(symbol - 256, 7);
  else
    w.code(0xC0 + symbol - 280, 8);
}

template <std::size_t N>
std::size_t codeOf(const std::array<std::uint16_t, N>& bases, std::size_t value) {
  // The search runs down from the last base, so `value` must be at least bases[0], or the index
  // would pass below zero.
  std::size_t i = N - 1;
  while (bases[i] > value) --i;
  return i;
}

// Length symbol, its extra bits, distance code, its extra bits, in the order deflate reads them.
// Length 20 at distance 100 gives symbol 269 (base 19) with 1 in 2 bits, then code 13 (base 97)
// with 3 in 5 bits.
void match(BitWriter& w, std::size_t length, std::size_t distance) {
  const std::size_t l = codeOf(kLengthBase, length);
  fixedSymbol(w, 257 + static_cast<std::uint32_t>(l));
  w.bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  const std::size_t d = codeOf(kDistanceBase, distance);
  w.code(static_cast<std::uint32_t>(d), 5);
  w.bits(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::uint32_t hash3(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  // The top bits of the product depend on all three bytes. Different triples can still share a
  // hash, so commonLength compares the bytes themselves.
  return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
  std::size_t length = 0, distance = 0;
};

// The places seen so far of each three bytes' hash, newest first, within the window: for each
// hash the newest, and for each place the one before it.
class EarlierPlaces {
 public:
  EarlierPlaces(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size), head_(std::size_t{1} << kHashBits, -1), previous_(kWindow, -1) {}

  void insert(std::size_t at) {
    // The last two places have no three bytes to hash and are not entered.
    if (at + kMinMatch > size_) return;
    const std::uint32_t h = hash3(data_ + at);
    // The old head has to be saved as this place's link before it is replaced. Places 32768 apart
    // share a slot.
    previous_[at % kWindow] = head_[h];
    head_[h] = static_cast<std::int64_t>(at);
  }

  // The longest match for the bytes at `at` among the first kChainDepth places of their hash.
  Match longestAt(std::size_t at) const {
    Match best;
    if (at + kMinMatch > size_) return best;
    // Keeps the comparison inside the data as well as within deflate's longest match.
    const std::size_t limit = std::min(kMaxMatch, size_ - at);
    std::int64_t candidate = head_[hash3(data_ + at)];
    for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
      const auto from = static_cast<std::size_t>(candidate);
      // The chain runs from newest to oldest, so everything after this candidate is farther still.
      if (at - from > kWindow) break;
      const std::size_t length = commonLength(from, at, limit);
      // On equal lengths the earlier candidate stays, which is the nearer one and needs no more
      // extra bits.
      if (length > best.length) {
        best = {length, at - from};
        if (length == limit) break;
      }
      candidate = previous_[from % kWindow];
      if (candidate >= static_cast<std::int64_t>(from)) break;  // an overwritten slot of the window
    }
    return best;
  }

 private:
  std::size_t commonLength(std::size_t from, std::size_t at, std::size_t limit) const {
    // The two stretches may overlap, which deflate allows: ten equal bytes become one literal and
    // a match of length 9 at distance 1.
    std::size_t length = 0;
    while (length < limit && data_[from + length] == data_[at + length]) ++length;
    return length;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::vector<std::int64_t> head_;
  std::vector<std::int64_t> previous_;
};

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& png, std::string_view type, const std::vector<std::uint8_t>& data) {
  putBig32(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its start is noted after the
  // length is written.
  const std::size_t start = png.size();
  png.insert(png.end(), type.begin(), type.end());
  png.insert(png.end(), data.begin(), data.end());
  putBig32(png, crc32(png.data() + start, png.size() - start));
}

}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  // The inversions on entry and exit cancel between calls, so passing an earlier result as `crc`
  // continues it over the next bytes.
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t size) {
  // `a` is one plus the sum of the bytes and `b` the sum of the successive `a`: the single byte 97
  // gives 98 in both halves, 0x00620062.
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    // 5552 bytes is the most that keeps b below 2^32 before the modulo.
    const std::size_t n = size < 5552 ? size : 5552;
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

std::vector<std::uint8_t> zlibCompress(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate, 32 KB window, no dictionary
  BitWriter w(out);
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // with the fixed codes
  EarlierPlaces places(data, size);
  std::size_t at = 0;
  while (at < size) {
    const Match best = places.longestAt(at);
    const bool matched = best.length >= kMinMatch;
    if (matched)
      match(w, best.length, best.distance);
    else
      fixedSymbol(w, data[at]);
    const std::size_t next = at + (matched ? best.length : 1);
    // Inserting follows the search, so a place cannot match itself. Every byte of a match is
    // entered, so later matches can start inside it.
    for (; at < next; ++at) places.insert(at);
  }
  fixedSymbol(w, 256);  // end of block
  // The checksum goes straight into `out`, so the bits still waiting must be written before it.
  w.flush();
  putBig32(out, adler32(data, size));
  return out;
}

std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height) {
  // Each row: filter type 0 (none), then the row's RGB bytes.
  std::vector<std::uint8_t> raw;
  // `rgba` must hold width * height * 4 bytes. The sizes are widened before multiplying: 720 x 400
  // gives 400 * 2161 = 864400 bytes.
  raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 3));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* p = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    for (int x = 0; x < width; ++x, p += 4) raw.insert(raw.end(), p, p + 3);
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBig32(header, static_cast<std::uint32_t>(width));
  putBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlibCompress(raw.data(), raw.size()));
  chunk(png, "IEND", {});
  return png;
}

}  // namespace kalbosh
