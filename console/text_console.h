#pragma once
// TextConsole: the PC text console the game runs on. The page and the keyboard, tones, pauses
// and random numbers, pictures, the error trap, the reset, the built-in data and the end.
// Every operation costs machine time (console/costs.h); the tone player, the frames and the
// host are stepped as machine time passes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_error.h"
#include "console/data_reader.h"
#include "console/keyboard.h"
#include "console/machine_time.h"
#include "console/memory_image.h"
#include "console/numbers.h"
#include "console/page.h"
#include "console/ports.h"
#include "console/random.h"
#include "console/text_builders.h"
#include "console/tone_player.h"

namespace kalbosh {

class TextConsole;
using ErrorTrap = void (*)(TextConsole&);

struct ConsoleOptions {
  std::filesystem::path directory = ".";      // where pictures are looked up
  std::vector<std::string_view> builtInData;  // the program's data lines
  // Pictures built into the program; when there are any they are read instead of `directory`,
  // which then only names them in an error.
  std::vector<BuiltInFile> builtInPictures = {};
};

class TextConsole {
 public:
  TextConsole(Ports ports, ConsoleOptions options);
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  // Screen and keyboard.
  void setTextMode();
  void setPageSize();  // the page-size step of setTextMode alone
  // Omitted values keep the current one; both omitted is error 5.
  void setColours(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  void moveCursor(int row, int column);
  void printText(std::string_view text);
  void printLine(std::string_view text = {});
  void clearScreen();
  void setPaletteEntry(int colour, int displayColour);
  int cursorRow();
  int cursorColumn();
  Text pollKey();
  Text waitKey();
  void bindFunctionKey(int keyNumber, std::string_view text);
  // Tells what the screen shows, in words, to the narrator if the host has one. Takes no
  // machine time and changes nothing on the page.
  void narrate(std::string_view words);
  // Tell the host's game observer, if it has one, what happens in a game (see GameObserver). They
  // take no machine time and change nothing on the page. The new game's state is the one the last
  // reseed left.
  void tellGameStarted();
  void tellRowScored(int row, std::string_view guess, const RowMarks& marks);
  void tellRowShown(int row);
  void tellGameWon(int guesses);
  void tellGameLost();

  // Tones, pauses and random numbers.
  void playTone(int frequency, float duration);
  void pauseLoop(float limit, float& counter);
  float randomUnit();
  void reseedFromClock();
  // The next reseedFromClock sets the generator's state to `state` (24 bits) instead of folding in
  // the time of day, once, at its usual cost: a host replays a game shared with it (a challenge).
  void presetNextReseed(std::uint32_t state);

  // Pictures and program control.
  void loadScreenImage(const Text& name);
  void installErrorTrap(ErrorTrap handler);
  void resetProgramState();  // the console's side: tones, data position, trap
  [[noreturn]] void endProgram();
  Text readDataItem();
  // The default error report: message and location, "Hit any key...", a key, the end.
  [[noreturn]] void reportError(const ConsoleError& error, std::string_view location);

  ErrorTrap errorTrap() const { return trap_; }
  bool handlerActive() const { return handlerActive_; }
  void enterHandler() { handlerActive_ = true; }

  // Marks the code below the top level of the game's flow, where resetProgramState is refused.
  class BelowTopLevel {
   public:
    explicit BelowTopLevel(TextConsole& c) : c_(c) { ++c_.depth_; }
    ~BelowTopLevel() { --c_.depth_; }
    BelowTopLevel(const BelowTopLevel&) = delete;
    BelowTopLevel& operator=(const BelowTopLevel&) = delete;

   private:
    TextConsole& c_;
  };

  // Waits, stepping the tone player, until it has nothing left to sound.
  void waitForTonesToEnd();

  // What the hosts and tests look at.
  const Page& page() const { return page_; }
  std::uint32_t randomState() const { return randomState_; }
  Cycles now() const { return now_; }
  ScreenView view() const;
  bool ended() const { return ended_; }

  // Lets machine time pass by `cycles`, stepping everything that is due on the way.
  void advance(Cycles cycles);

 private:
  friend struct TextConsoleTestAccess;  // console/text_console_test_access.h

  void advanceTo(Cycles target);
  void runDue();
  void presentFrame();
  Cycles steadyUntil() const;
  void collectKeys();
  void askHostForKey();
  void stop();
  void handBack();
  void checkColour(std::optional<int> foreground, std::optional<int> background) const;

  Ports ports_;
  ConsoleOptions options_;
  Page page_;
  Keyboard keyboard_;
  TonePlayer player_;
  DataReader data_;
  std::uint32_t randomState_ = kRandomStartState;
  std::optional<std::uint32_t> presetReseed_;        // for the next reseed, once
  std::uint32_t reseededState_ = kRandomStartState;  // left by the last reseed
  bool reseedWasPreset_ = false;
  ErrorTrap trap_ = nullptr;
  bool handlerActive_ = false;
  bool textModeSet_ = false;
  bool ended_ = false;
  int depth_ = 0;

  Cycles now_ = 0;
  Cycles nextFrame_ = kFrameCycles;
  Cycles hostDeadline_ = 0;
  Cycles nextDue_ = 0;           // earliest of the above and the next player tick
  bool speakerChanged_ = false;  // since the last frame
  std::vector<PcKey> arrived_;
};

}  // namespace kalbosh
