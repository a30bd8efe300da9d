#include "game/win_celebration.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "console/pc_colours.h"
#include "game/game_screen.h"
#include "game/win_banner.h"

namespace kalbosh {

namespace {

// ---- The flash ----

constexpr std::array<int, 5> kFlashTones = {100, 200, 400, 800, 1600};
constexpr float kFlashToneLength = 0.5f;
constexpr int kFlashBeat = 58;
constexpr float kFlashBeatLength = 1;

void flashPass(Program& program, float background, bool withBeat) {
  TextConsole& console = program.console;
  const GameState& game = program.vars.game;
  for (float k = 1; k <= 5; k = k + 1) {
    const int p = roundToInteger(k);
    const auto slot = static_cast<std::size_t>(p - 1);
    console.setColours(kBrightWhite, roundToInteger(background));
    drawLetterBox(console, roundToInteger(game.rowBase), boxColumn(p), game.guessLetters[slot]);
    console.playTone(kFlashTones[slot], kFlashToneLength);
    if (withBeat) console.playTone(kFlashBeat, kFlashBeatLength);
  }
}

// Seven passes through the backgrounds 1 to 7, then a last one that leaves the row green.
void flashRow(Program& program) {
  for (float b = 1; b <= 7; b = b + 1) flashPass(program, b, true);
  flashPass(program, kGreen, false);
}

// ---- The frames ----

struct FrameOp {
  enum Kind { palette, tone, load } kind;
  int value = 0;     // display colour of entry 0, or the tone's frequency
  float length = 0;  // the tone's length in clock ticks
  const char* file = nullptr;
};

FrameOp pal(int displayColour) { return {FrameOp::palette, displayColour, 0, nullptr}; }
FrameOp tone(int frequency, float length) { return {FrameOp::tone, frequency, length, nullptr}; }
FrameOp load(const char* file) { return {FrameOp::load, 0, 0, file}; }

constexpr int kRest = 29999;  // above hearing: a silence of the tone's length
constexpr float kFramePause = 2000;

const std::vector<std::vector<FrameOp>>& frames() {
  static const std::vector<std::vector<FrameOp>> steps = {
      {pal(1), tone(591, 2), tone(kRest, 1), load("win1.bsv")},
      {tone(555, 3), tone(kRest, 1), pal(0), load("win2.bsv")},
      {pal(1), tone(kRest, 16), load("win3.bsv")},
      {pal(0), tone(591, 2), tone(kRest, 1), load("win4.bsv")},
      {pal(1), tone(555, 3), load("win3.bsv")},
      {pal(9), tone(kRest, 16), load("win2.bsv")},
      {pal(1), tone(591, 2), tone(kRest, 1), load("win1.bsv")},
      {pal(2), tone(591, 3), tone(kRest, 1), load("win4.bsv")},
      {pal(1), tone(591, 1), tone(kRest, 1), load("win5.bsv")},
      {pal(2), tone(595, 2), tone(kRest, 2), load("win6.bsv")},
      {pal(1), tone(591, 2), tone(kRest, 2), load("win5.bsv")},
      {pal(2), tone(555, 3), tone(kRest, 2), load("win4.bsv")},
      {pal(0), load("win1.bsv")},
  };
  return steps;
}

// A picture that cannot be read ends the program through the default error report: no trap is
// installed during a game, so the error is left to travel up to the dispatcher.
void playFrames(Program& program) {
  TextConsole& console = program.console;
  for (const auto& step : frames()) {
    for (const FrameOp& op : step) {
      switch (op.kind) {
        case FrameOp::palette:
          console.setPaletteEntry(0, op.value);
          break;
        case FrameOp::tone:
          console.playTone(op.value, op.length);
          break;
        case FrameOp::load:
          console.loadScreenImage(op.file);
          break;
      }
    }
    console.pauseLoop(kFramePause, program.vars.counter);
  }
}

// ---- The banner ----

// Each line is written on row 24 and pushed up by the next line break, so the banner rises from
// the bottom with the picture above it; row 25 keeps the picture's last row.
void raiseBanner(Program& program) {
  TextConsole& console = program.console;
  float& counter = program.vars.counter;
  console.moveCursor(25, 1);
  console.printLine();

  console.setColours(winBannerColour(1), kBlack);
  console.printText(winBannerLine(1));  // fills row 24: the wrap stays pending
  console.setColours(kBlack, kBlack);
  console.pauseLoop(1200, counter);

  static constexpr std::array<float, 4> pauses = {2200, 3200, 4200, 5200};
  for (int n = 2; n <= 5; ++n) {
    console.setColours(winBannerColour(n), kBlack);
    console.printLine(winBannerLine(n));
    console.setColours(kBlack, kBlack);
    console.pauseLoop(pauses[static_cast<std::size_t>(n - 2)], counter);
  }

  console.setColours(winBannerColour(6), kBlack);
  console.printText(winBannerLine(6));  // no line break: nothing scrolls after the last line
  console.setColours(kBlack, kBlack);
}

// ---- The prompt ----

constexpr const char* kPrompt = "PRESS ANY KEY TO GO BACK";

// Entry 0 goes red while the prompt is drawn and black while the keyboard is read, so black
// flickers red as long as the loop runs, and a key leaves it black for the next game.
ShellState waitAtPrompt(Program& program) {
  TextConsole& console = program.console;
  for (bool told = false;; told = true) {
    program.vars.keyText = console.pollKey();
    console.setPaletteEntry(0, 0);
    if (!program.vars.keyText.empty()) return ShellState::newGame;
    if (!told) console.narrate("Winner! Press any key for a new game.");
    console.setColours(kYellow + kBlinking, kBlue);  // set again on every pass
    console.moveCursor(18, 28);
    console.printLine(kPrompt);
    console.setPaletteEntry(0, 4);
  }
}

}  // namespace

ShellState runWinCelebration(Program& program) {
  // A key pressed during the celebration is kept and ends it at the prompt: a key does it now.
  program.console.narrate("You won! The word was " + program.vars.game.secretWord +
                          ". Press any key for a new game.");
  flashRow(program);
  playFrames(program);
  raiseBanner(program);
  return waitAtPrompt(program);
}

}  // namespace kalbosh
