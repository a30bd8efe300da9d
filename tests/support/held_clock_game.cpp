/*
 * Plays the game in the headless runner under a fixed clock and reads answers off the page it ends
 * on. The word is learnt by losing a game on purpose; a three-mark guess is found by trying
 * candidates built from that word until the runner colours one as wanted. A failed run gives an
 * empty page, which both searches turn into an empty string.
 */
#include "tests/support/held_clock_game.h"

#include <set>

#include "tests/support/script_run.h"

namespace kalbosh::testing {

Page headlessPage(const std::string& script) {
  const ScriptRun run = runScript(
      std::string("clock ") + kHeldClock + "\n" + script + "screen\nattrs\npalette\n", KALBOSH_PICTURE_DIR);
  Page page;
  if (run.screens.empty() || run.attrs.empty() || run.palettes.empty()) return page;
  page.glyphs = run.screens.back();
  page.attrs = run.attrs.back();
  page.palette = run.palettes.back();
  return page;
}

std::string repeated(char c) { return std::string(5, c); }

char absentFrom(const std::string& secret) {
  for (char c : std::string("QZXJKVWYFGB"))
    if (secret.find(c) == std::string::npos) return c;
  return 'Q';
}

std::string threeMarkGuess(const std::string& secret) {
  const char none = absentFrom(secret);
  for (int green = 0; green < 5; ++green)
    for (int at = 0; at < 5; ++at)
      for (int from = 0; from < 5; ++from) {
        // The moved letter must not land on the green box or where it would itself be right. For
        // CRANE the filler is Q, and green 0, at 1, from 2 gives CAQQQ.
        if (at == green || from == at ||
            secret[static_cast<std::size_t>(from)] == secret[static_cast<std::size_t>(at)])
          continue;
        std::string guess = repeated(none);
        guess[static_cast<std::size_t>(green)] = secret[static_cast<std::size_t>(green)];
        guess[static_cast<std::size_t>(at)] = secret[static_cast<std::size_t>(from)];
        const Page board = headlessPage("idle\nkey x\nidle\ntype " + guess + "\nkey Enter\nidle\n");
        if (board.attrs.empty()) return "";
        std::set<int> backgrounds;
        for (int p = 0; p < 5; ++p) backgrounds.insert(attribute(board.attrs, 4, 30 + 5 * p) >> 4 & 7);
        // A candidate may reuse the green letter, as CCQQQ does, so the colours shown decide.
        if (backgrounds == std::set<int>{2, 6, 7}) return guess;
      }
  return "";
}

std::string secretWord(const std::string& toGuessField) {
  const Page loss = headlessPage(toGuessField + [] {
    std::string s;
    for (int i = 0; i < 6; ++i)
      s += "type QQQQQ\nkey Enter\n" + std::string(i < 5 ? "idle\n" : "wait 3000\n");
    return s;
  }());
  if (loss.glyphs.size() < 25) return "";
  const std::u32string& last = loss.glyphs[24];
  const std::size_t open = last.find(U'"'), close = last.rfind(U'"');
  // Quotes six columns apart enclose exactly five letters; any other spacing counts as failure.
  if (open == std::u32string::npos || close != open + 6) return "";
  std::string word;
  for (char32_t c : last.substr(open + 1, 5)) word += static_cast<char>(c);
  return word;
}

}  // namespace kalbosh::testing
