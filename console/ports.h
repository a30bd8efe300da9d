#pragma once
// The console's only doors to the outside. The platform layer implements them;
// shell/ and game/ never see them.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/ega_palette.h"
#include "console/letter_mark.h"
#include "console/machine_time.h"
#include "console/pc_key.h"

namespace kalbosh {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr std::size_t kPageCells = std::size_t{kRows} * kColumns;
inline constexpr std::size_t kPageBytes = kPageCells * 2;

// What the display shows at one moment: the page, the palette and the blink phase.
struct ScreenView {
  const std::uint8_t* page = nullptr;      // kPageBytes: character, attribute, row by row
  std::array<std::uint8_t, 16> palette{};  // display colour 0..63 of each colour number
  bool blinkVisible = true;                // blinking characters are shown in this phase
  int cursorRow = 1;                       // 1..25
  int cursorColumn = 1;                    // 1..81 (81: pending wrap)
  // The colours a host shows the display colours in, for a player who chose other colours;
  // none: the EGA's own. The console never sets it.
  const ColourTable* colours = nullptr;
};

// The red, green and blue (0xRRGGBB) in which the view shows display colour 0..63.
inline std::uint32_t shownRgb(const ScreenView& view, std::uint8_t displayColour) {
  return view.colours ? (*view.colours)[displayColour & 63] : egaRgb(displayColour & 63);
}

class Display {
 public:
  virtual ~Display() = default;
  // A frame: the page as it stands at machine time `now`.
  virtual void present(const ScreenView& view, Cycles now) = 0;
  // The program ends: show the final page with its default palette and give the display back.
  virtual void handBack(const ScreenView& view) = 0;
  virtual bool paletteChangeable() const { return true; }
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Appends, oldest first, the keys that have arrived up to machine time `now`.
  virtual void collect(Cycles now, std::vector<PcKey>& out) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // The player starts a tone of `length` player ticks: the speaker sounds at 1193182/divisor Hz from `at`.
  virtual void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) = 0;
  // The speaker goes quiet at `at`; `cut` when a tone that was sounding or waiting is cut off.
  virtual void stopped(Cycles at, bool cut) = 0;
};

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Pacing, waiting and the time of day: whatever the host does between the console's steps.
class Host {
 public:
  virtual ~Host() = default;
  // Machine time has reached `now` (at least at every frame boundary and at every deadline this
  // returned). The host may sleep here to keep real time with machine time. Returns the next
  // machine time, after `now`, at which it wants to be called.
  virtual Cycles reached(Cycles now) = 0;
  // The program asks for a key and none is waiting. Returns the next machine time at which the
  // host wants reached() called, as reached() does; by default nothing changes.
  virtual Cycles keyWanted(Cycles /*now*/) { return ~Cycles{0}; }
  // The program blocks for a key with nothing else due before `limit`. Returns the machine time
  // at which it goes on: `limit`, or earlier when a key may have arrived.
  virtual Cycles idle(Cycles now, Cycles limit) = 0;
  // Told at every frame, before reached(): until machine time `until`, nothing the console does
  // by itself (a blink phase, a tone) changes what is seen or heard. `now` when the speaker
  // sounds or changed since the last frame, the largest value when nothing is due at all. What
  // the program writes is not foreseen here.
  virtual void steadyUntil(Cycles /*until*/) {}
  virtual TimeOfDay timeOfDay(Cycles now) = 0;
};

// Optional: the program tells in words what the screen shows, for a screen reader. Telling
// takes no machine time and changes no cell and no tone.
class Narrator {
 public:
  virtual ~Narrator() = default;
  virtual void say(std::string_view words) = 0;
};

// Optional: the program tells the host what happens in a game, so that the host can keep the
// player's record and a result to share. Telling takes no machine time and changes no cell and
// no tone; the host does whatever it keeps on its own time and the game never waits on it.
class GameObserver {
 public:
  virtual ~GameObserver() = default;
  // A new game's secret word is chosen; it follows from `state`, the generator's state after the
  // game's reseed. `preset`: the host set that state (TextConsole::presetNextReseed).
  virtual void gameStarted(std::uint32_t /*state*/, bool /*preset*/) {}
  // The guess of row `row` (1..6), five upper-case letters, is scored, as its boxes are about to
  // show. The letters are for what a host shows of the game (its own keys' marks, say); a record
  // or a result to share keeps only the marks.
  virtual void rowScored(int /*row*/, std::string_view /*guess*/, const RowMarks& /*marks*/) {}
  // The boxes of row `row` are drawn on the board (their tones may still sound).
  virtual void rowShown(int /*row*/) {}
  // The guess of row `guesses` (1..6) was the secret word; told after its rowScored.
  virtual void gameWon(int /*guesses*/) {}
  // The sixth guess was not the secret word; told after its rowScored.
  virtual void gameLost() {}
};

struct Ports {
  Display& display;
  KeySource& keys;
  Speaker& speaker;
  Host& host;
  Narrator* narrator = nullptr;      // none: nothing is told
  GameObserver* observer = nullptr;  // none: nothing is told
};

}  // namespace kalbosh
