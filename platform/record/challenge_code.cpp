#include "platform/record/challenge_code.h"

#include <array>

namespace kalbosh {

namespace {

constexpr std::string_view kAlphabet = "BCDFGHJKMNPQRSTVWXZ0123456789";
constexpr std::uint32_t kBase = 29;  // a prime: every swap and every single change moves the check
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kStateDigits = 5;  // 29^5 > 2^24
constexpr std::uint32_t kMask = 0xFFFFFF;

// An odd multiplier is a bijection of the 24-bit states; it spreads neighbouring states apart.
constexpr std::uint32_t kScramble = 0x9E3779 | 1;

constexpr std::uint32_t inverseOf(std::uint32_t odd) {
  std::uint32_t x = odd;  // Newton's iteration doubles the bits right at each step
  for (int i = 0; i < 5; ++i) x = (x * (2 - odd * x)) & kMask;
  return x;
}
constexpr std::uint32_t kUnscramble = inverseOf(kScramble);
static_assert(((std::uint64_t{kScramble} * kUnscramble) & kMask) == 1);

std::optional<std::uint32_t> digitOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  const std::size_t at = kAlphabet.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(at);
}

// The check digit that makes the weighted sum of all seven digits (weights 1 to 7) a multiple of
// the base.
std::uint32_t checkDigit(const std::array<std::uint32_t, kChallengeCodeLength - 1>& digits) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) sum += static_cast<std::uint32_t>(i + 1) * digits[i];
  // 7 c + sum = 0 (mod 29), with 7 * 25 = 175 = 1 (mod 29).
  return ((kBase - sum % kBase) % kBase) * 25 % kBase;
}

}  // namespace

std::string challengeCode(std::uint32_t state) {
  std::uint32_t value = static_cast<std::uint32_t>((std::uint64_t{state & kMask} * kScramble) & kMask);
  std::array<std::uint32_t, kChallengeCodeLength - 1> digits{};
  digits[0] = kVersion;
  for (std::size_t i = kStateDigits; i >= 1; --i) {
    digits[i] = value % kBase;
    value /= kBase;
  }
  std::string code;
  for (std::uint32_t d : digits) code += kAlphabet[d];
  code += kAlphabet[checkDigit(digits)];
  return code;
}

std::optional<std::uint32_t> challengeState(std::string_view code) {
  if (code.size() != kChallengeCodeLength) return std::nullopt;
  std::array<std::uint32_t, kChallengeCodeLength - 1> digits{};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto d = digitOf(code[i]);
    if (!d) return std::nullopt;
    digits[i] = *d;
  }
  const auto check = digitOf(code.back());
  if (!check || *check != checkDigit(digits) || digits[0] != kVersion) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 1; i <= kStateDigits; ++i) value = value * kBase + digits[i];
  if (value > kMask) return std::nullopt;
  return static_cast<std::uint32_t>((value * kUnscramble) & kMask);
}

}  // namespace kalbosh
