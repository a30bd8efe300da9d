// Challenge codes: every state comes back from its code, and a code mistyped, swapped, cut,
// of another version or from elsewhere is refused rather than read as some other game.

#include "platform/record/challenge_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace kalbosh {
namespace {

constexpr std::string_view kAlphabet = "BCDFGHJKMNPQRSTVWXZ0123456789";

TEST(ChallengeCode, EveryStateSampledComesBackFromItsCode) {
  for (std::uint32_t state = 0; state <= 0xFFFFFF; state += 997) {
    const std::string code = challengeCode(state);
    ASSERT_EQ(code.size(), kChallengeCodeLength);
    ASSERT_EQ(challengeState(code), state) << code;
  }
  EXPECT_EQ(challengeState(challengeCode(0xFFFFFF)), 0xFFFFFFu);
  EXPECT_EQ(challengeState(challengeCode(0)), 0u);
}

TEST(ChallengeCode, HasNoVowelsAndNeighbouringStatesLookApart) {
  std::set<std::string> prefixes;
  for (std::uint32_t state = 0x58F500; state < 0x58F510; ++state) {
    const std::string code = challengeCode(state);
    EXPECT_EQ(code.find_first_not_of(kAlphabet), std::string::npos) << code;
    prefixes.insert(code.substr(1, 3));
  }
  EXPECT_GT(prefixes.size(), 8u);
}

TEST(ChallengeCode, IsReadInEitherCaseAndWithTheLookAlikes) {
  std::uint32_t state = 1;
  std::string code;
  // A state whose code holds a 0 and a 1, the characters that O, I and L are read as.
  for (; state < 0xFFFFFF; state += 7919) {
    code = challengeCode(state);
    if (code.find('0') != std::string::npos && code.find('1') != std::string::npos) break;
  }
  std::string lower = code, alike = code;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  alike[alike.find('0')] = 'O';
  alike[alike.find('1')] = 'l';
  EXPECT_EQ(challengeState(lower), state);
  EXPECT_EQ(challengeState(alike), state);
}

TEST(ChallengeCode, EveryMistypedCharacterAndEverySwapIsCaught) {
  for (std::uint32_t state : {0u, 0x58F500u, 0x123456u, 0xFFFFFFu}) {
    const std::string code = challengeCode(state);
    for (std::size_t i = 0; i < code.size(); ++i) {
      for (char c : kAlphabet) {
        if (c == code[i]) continue;
        std::string typo = code;
        typo[i] = c;
        EXPECT_EQ(challengeState(typo), std::nullopt) << code << " as " << typo;
      }
      for (std::size_t j = i + 1; j < code.size(); ++j) {
        if (code[i] == code[j]) continue;
        std::string swapped = code;
        std::swap(swapped[i], swapped[j]);
        EXPECT_EQ(challengeState(swapped), std::nullopt) << code << " as " << swapped;
      }
    }
  }
}

// Six characters and the check that makes the sum of the seven, each character's place in the
// alphabet weighted by its position (1 to 7), a multiple of 29: a foreign code that passes it.
std::string withCheck(const std::string& six) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < six.size(); ++i) sum += (i + 1) * kAlphabet.find(six[i]);
  for (std::size_t c = 0; c < kAlphabet.size(); ++c)
    if ((sum + 7 * c) % 29 == 0) return six + kAlphabet[c];
  return {};
}

TEST(ChallengeCode, MalformedAndForeignCodesAreRefused) {
  const std::string good = challengeCode(0x58F500);
  for (const std::string& bad :
       {std::string(), good.substr(0, 6), good + "B", std::string("CAEIUYB"),
        good.substr(0, 3) + "-" + good.substr(4), std::string("C\x01") + good.substr(2), " " + good.substr(1),
        good.substr(0, 6) + "\xC3"}) {
    EXPECT_EQ(challengeState(bad), std::nullopt) << bad;
  }
  // Another version, or a number beyond 24 bits, though their checks add up: not a wrong game.
  ASSERT_EQ(withCheck(good.substr(0, 6)), good);
  EXPECT_EQ(challengeState(withCheck("D" + good.substr(1, 5))), std::nullopt);
  EXPECT_EQ(challengeState(withCheck("B" + good.substr(1, 5))), std::nullopt);
  EXPECT_EQ(challengeState(withCheck("C99999")), std::nullopt);  // 29^5 - 1 > 2^24
}

}  // namespace
}  // namespace kalbosh
