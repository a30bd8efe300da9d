#include "shell/faq_screen.h"

#include <array>
#include <string_view>

#include "console/pc_colours.h"

namespace kalbosh {

namespace {

enum class Colours {
  set,   // set both colours before moving the cursor
  keep,  // the colours of the line before stay
};

struct Placement {
  int row;
  int column;
  int foreground;
  Colours colours;
  const char* text;
};

constexpr int kBackground = kBlue;
constexpr int kHeading = kBrightWhite;
constexpr int kQuestion = kYellow;
constexpr int kAnswer = kLightGreen;

// The continuation lines of an answer start with three blanks in the answer's colours, so that
// their text lines up under the text of the answer.
constexpr std::array<Placement, 20> kLines = {{
    {3, 27, kHeading, Colours::set, "Frequently Asked Questions"},
    {5, 4, kQuestion, Colours::set, "Q: What is Kalbosh?"},
    {6, 4, kAnswer, Colours::set, "A: Dusty Knox's word game, comparable to games like Zorbix."},
    {7, 4, kQuestion, Colours::set, "Q: What is the object of the game?"},
    {8, 4, kAnswer, Colours::set, "A: To guess a five letter word."},
    {9, 4, kQuestion, Colours::set, "Q: What do the colors mean?"},
    {10, 4, kAnswer, Colours::set,
     "A: White: The letter is wrong, orange: The letter you see is right but in"},
    {11, 4, kAnswer, Colours::keep,
     "   the wrong position, green: The letter you see is right and in the right"},
    {12, 4, kAnswer, Colours::keep, "   position."},
    {13, 4, kQuestion, Colours::set, "Q: How many words are there in the Kalbosh database?"},
    {14, 4, kAnswer, Colours::set, "A: Over 500 English words."},
    {15, 4, kQuestion, Colours::set, "Q: What is the brand of Dusty Knox's water heater?"},
    {16, 4, kAnswer, Colours::set, "A: Good question. It's State Select."},
    {17, 4, kQuestion, Colours::set, "Q: What is one of Dusty Knox's favorite foods?"},
    {18, 4, kAnswer, Colours::set, "A: Peanut butter."},
    {19, 4, kQuestion, Colours::set, "Q: What brands did he try?"},
    {20, 4, kAnswer, Colours::set,
     "A: Many, including brands like Jif, Peter Pan, Skippy, Superman, Reeses,"},
    {21, 4, kAnswer, Colours::keep, "   Smuckers, and Planters."},
    {22, 4, kQuestion, Colours::set, "Q: Why are there ridiculous questions in this Q&A?"},
    {23, 4, kAnswer, Colours::set, "A: I don't know. Stop frequently asking them!"},
}};

constexpr int kPromptRow = 4;
constexpr int kPromptColumn = 26;
constexpr int kPromptForeground = kLightCyan + kBlinking;  // the blue background stays
constexpr const char* kPrompt = "<<Press any key to return>>";

void drawTexts(TextConsole& console) {
  for (const Placement& line : kLines) {
    if (line.colours == Colours::set) console.setColours(line.foreground, kBackground);
    console.moveCursor(line.row, line.column);
    console.printLine(line.text);
  }
  console.moveCursor(kPromptRow, kPromptColumn);
  console.setColours(kPromptForeground);
  console.printText(kPrompt);
}

// The screen's texts in reading order, each continuation line run on from the line before.
Text faqInWords() {
  Text words;
  for (const Placement& line : kLines) {
    const std::string_view text = line.text;
    if (!words.empty()) words += ' ';
    words += text.substr(text.find_first_not_of(' '));
  }
  return words + " Press any key to return.";
}

}  // namespace

// The texts are written again on every pass until a key comes; the prompt blinks by its colour.
ShellState runFaqScreen(Program& program) {
  TextConsole& console = program.console;
  console.loadScreenImage(kFaqPicture);
  console.narrate(faqInWords());
  for (;;) {
    program.vars.keyText = console.pollKey();
    if (!program.vars.keyText.empty()) return ShellState::startUp;
    drawTexts(console);
  }
}

}  // namespace kalbosh
