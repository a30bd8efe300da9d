// The board in words: what the runner's `narration` prints of what the game told its narrator.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/ending_scenario.h"

namespace kalbosh::testing {
namespace {

// The words said since the `narration` before, one entry each, for every `narration` of the run.
std::vector<std::vector<std::string>> narrations(const ScriptRun& run) {
  // A `narration` line opens a new entry and the `said` lines after it fill that entry. One with
  // nothing said still leaves an empty entry, so entries keep step with the script's commands.
  std::vector<std::vector<std::string>> out;
  const std::string said = "said ";
  for (const std::string& line : plainLines(run)) {
    if (line == "narration") {
      out.emplace_back();
    } else if (line.rfind(said, 0) == 0) {
      EXPECT_FALSE(out.empty()) << "said before a narration: " << line;
      // Calling back() on an empty list is undefined, so a stray line is reported above and then
      // dropped.
      if (!out.empty()) out.back().push_back(line.substr(said.size()));
    }
  }
  return out;
}

// Everything said in the run.
std::vector<std::string> allSaid(const ScriptRun& run) {
  // Joins the entries in order, for tests that don't care which `narration` printed the words.
  std::vector<std::string> all;
  for (const auto& n : narrations(run)) all.insert(all.end(), n.begin(), n.end());
  return all;
}

// Matches a whole entry, not a part of one: the letter "S" is not found inside a row's sentence.
bool contains(const std::vector<std::string>& said, const std::string& words) {
  return std::find(said.begin(), said.end(), words) != said.end();
}

std::string listed(const std::vector<std::string>& said) {
  std::string s;
  for (const auto& w : said) s += "  " + w + "\n";
  return s;
}

// The mark a box's background shows: green, brown (orange) or light grey (white).
std::string markShown(const std::vector<std::string>& attrs, int rowBase, int position) {
  // Reads the padding cell left of the letter, which has the box's background. Position counts
  // from 1 and rowBase is the box's top row. For 0x6F the shift gives 6, "wrong place"; the mask
  // keeps three background bits.
  switch ((attribute(attrs, rowBase + 1, 24 + 5 * position) >> 4) & 7) {
    case 2:
      return "right place";
    case 6:
      return "wrong place";
    case 7:
      return "not in word";
  }
  // An empty box has background 0 and ends here, so a row that was not drawn cannot match a told
  // sentence.
  return "no mark";
}

struct Narration : ::testing::Test {
  EndingPictures pictures;
};

TEST_F(Narration, AScoredRowIsToldLetterByLetterWithItsMarks) {
  ScriptRun t =
      runScript(toFirstGuess() + "narration\ntype stair\nkey Enter\nidle\nnarration\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  const std::vector<std::string> said = allSaid(t);
  EXPECT_TRUE(
      contains(said, "Row 1: S right place, T wrong place, A not in word, I wrong place, R wrong place."))
      << listed(said);
  // Each letter is also said by itself as it is typed, apart from the row's sentence.
  for (const char* letter : {"S", "T", "A", "I", "R"}) EXPECT_TRUE(contains(said, letter)) << letter;
}

// Rows of every kind against SHIRT, each told as its boxes' colours show it, then the loss.
TEST_F(Narration, EveryRowIsToldAsItsColoursShowItAndTheLossNamesTheWord) {
  const std::vector<std::string> guesses = {"hints", "tsirh", "sssss", "shirk", "qwert", "trish"};
  std::string s = toFirstGuess();
  // Attributes are printed after every guess, so t.attrs[4] is the page after the fifth, with rows
  // 1 to 5 on it.
  for (const std::string& g : guesses) s += "type " + g + "\nkey Enter\nidle\nattrs\n";
  s += "narration\n";
  ScriptRun t = runScript(s, pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  ASSERT_EQ(t.attrs.size(), guesses.size());
  const std::vector<std::string> said = allSaid(t);
  // The loss screen follows the sixth row at once: its rows are read before it, from the fifth
  // attrs for the first five.
  for (std::size_t turn = 1; turn <= 5; ++turn) {
    std::string row = "Row " + std::to_string(turn) + ":";
    for (int p = 1; p <= 5; ++p) {
      row += std::string(p == 1 ? " " : ", ") +
             static_cast<char>(std::toupper(guesses[turn - 1][static_cast<std::size_t>(p - 1)])) + " " +
             markShown(t.attrs[4], 3 * static_cast<int>(turn), p);
    }
    EXPECT_TRUE(contains(said, row + ".")) << row << "\n" << listed(said);
  }
  EXPECT_TRUE(
      contains(said, "Row 6: T wrong place, R wrong place, I right place, S wrong place, H wrong place."))
      << listed(said);
  EXPECT_TRUE(contains(
      said,
      "Sorry, you didn't guess the word. The word was SHIRT. A new game starts by itself in a few seconds."))
      << listed(said);
}

// Two letters and three backspaces: the third finds the field empty and must say so.
TEST_F(Narration, BackspaceSaysWhichLetterWentAndAnEmptyFieldSaysSo) {
  ScriptRun t = runScript(
      toFirstGuess() + "narration\ntype st\nkey Backspace\nkey Backspace\nkey Backspace\nidle\nnarration\n",
      pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  const auto n = narrations(t);
  ASSERT_FALSE(n.empty());
  const std::vector<std::string>& last = n.back();
  const std::vector<std::string> expected = {"S", "T", "Backspace: T taken back.", "Backspace: S taken back.",
                                             "Backspace: the field is empty."};
  // Keeps end() minus five inside the list for the comparison below.
  ASSERT_GE(last.size(), expected.size()) << listed(last);
  // Compares the tail, in order, so words said earlier in the same stretch don't matter.
  EXPECT_EQ(std::vector<std::string>(last.end() - static_cast<long>(expected.size()), last.end()), expected)
      << listed(last);
}

TEST_F(Narration, AWinIsToldWithTheWordAndThePrompt) {
  ScriptRun t =
      runScript(toFirstGuess() + "type shirt\nkey Enter\nidle\nwait 100\nnarration\n", pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  const std::vector<std::string> said = allSaid(t);
  EXPECT_TRUE(
      contains(said, "Row 1: S right place, H right place, I right place, R right place, T right place."))
      << listed(said);
  EXPECT_TRUE(contains(said, "You won! The word was SHIRT. Press any key for a new game.")) << listed(said);
  EXPECT_TRUE(contains(said, "Winner! Press any key for a new game.")) << listed(said);
  // Told once, though the prompt is drawn again on every pass.
  EXPECT_EQ(std::count(said.begin(), said.end(), "Winner! Press any key for a new game."), 1);
}

TEST_F(Narration, TheScreensAreNamedWhenTheyAppear) {
  ScriptRun t = runScript(
      "clock 12:00:00.50\nidle\nnarration\nkey F1\nidle\nnarration\nkey x\nidle\nnarration\nkey "
      "Enter\nidle\nnarration\n",
      pictures.path());
  ASSERT_EQ(t.status, 0) << t.errors;
  const auto n = narrations(t);
  ASSERT_EQ(n.size(), 4u) << listed(allSaid(t));
  // A stretch with nothing said gives an empty string, which fails the checks below instead of
  // reading past the end.
  auto first = [&](std::size_t i) { return n[i].empty() ? std::string() : n[i].front(); };
  // rfind with position 0 looks at the start alone, so 0 means the words begin with this title.
  EXPECT_EQ(first(0).rfind("Kalbosh, the title screen.", 0), 0u) << first(0);
  EXPECT_EQ(first(1).rfind("Frequently Asked Questions Q: What is Kalbosh?", 0), 0u) << first(1);
  EXPECT_NE(first(1).find("A: I don't know. Stop frequently asking them! Press any key to return."),
            std::string::npos)
      << first(1);
  // Any key leaves the questions, and the title is told again on the way back.
  EXPECT_EQ(first(2).rfind("Kalbosh, the title screen.", 0), 0u) << first(2);
  EXPECT_EQ(first(3).rfind("A new game.", 0), 0u) << first(3);
}

// Telling costs no machine time and draws nothing: the same script with and without `narration`
// prints the same screens, attributes, palettes and tones.
TEST_F(Narration, TellingChangesNoCellAndNoTone) {
  std::string plain = toFirstGuess() +
                      "type stair\nkey Backspace\ntype r\nkey Enter\nidle\nscreen\nattrs\ntones\n" +
                      "type shirt\nkey Enter\nidle\nwait 300\nscreen\nattrs\npalette\ntones\ncursor\n";
  std::string told;
  // Puts a `narration` after every command. Each line of plain must end in a newline: without one,
  // next would be npos and at would wrap round to 0.
  for (std::size_t at = 0, next; at < plain.size(); at = next + 1) {
    next = plain.find('\n', at);
    told += plain.substr(at, next - at + 1) + "narration\n";
  }
  ScriptRun a = runScript(plain, pictures.path());
  ScriptRun b = runScript(told, pictures.path());
  ASSERT_EQ(a.status, 0) << a.errors;
  ASSERT_EQ(b.status, 0) << b.errors;
  // Takes out what the added commands print; the rest must equal the plain run line for line, in
  // the same order.
  std::vector<std::string> withoutSaid;
  for (const std::string& line : b.lines)
    if (line.rfind("said ", 0) != 0 && line != "narration") withoutSaid.push_back(line);
  // Makes sure the comparison means something: the second run did print words, and the first
  // printed none.
  EXPECT_FALSE(allSaid(b).empty());
  EXPECT_TRUE(allSaid(a).empty());
  EXPECT_EQ(withoutSaid, a.lines);
}

}  // namespace
}  // namespace kalbosh::testing
