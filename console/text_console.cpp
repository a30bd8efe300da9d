/*
 * Runs the program's screen, keyboard, tones and random numbers on one machine clock, now_.
 * Operations that take time charge a cost through advance, and once now_ reaches nextDue_, runDue
 * carries out the player ticks, frames and host calls due by then. Waiting for a key or a tone
 * moves the same clock through advanceTo. Whatever brings an event nearer must also lower
 * nextDue_, or the event would come late. Refused arguments raise a ConsoleError, and a thrown
 * ProgramEnd ends the program.
 */
#include "console/text_console.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/costs.h"
#include "console/memory_image.h"
#include "console/random.h"

namespace kalbosh {

namespace {

constexpr Cycles kNever = std::numeric_limits<Cycles>::max();
// How long a wait for a key may go without a frame while the page stands still: half a second.
constexpr Cycles kQuietWaitCycles = kPitHz / 2;

[[noreturn]] void illegalFunctionCall() { throw ConsoleError(error::illegalFunctionCall); }

}  // namespace

// ports_ keeps references, so the display, keys, speaker and host must outlive the console. The
// data lines come from options_ because the parameter has been moved from by then.
TextConsole::TextConsole(Ports ports, ConsoleOptions options) : ports_(ports), options_(std::move(options)) {
  data_.lines = options_.builtInData;
}

// ---- machine time ----

void TextConsole::advance(Cycles cycles) {
  now_ += cycles;
  if (now_ >= nextDue_) runDue();
}

void TextConsole::advanceTo(Cycles target) {
  if (target > now_) now_ = target;
  if (now_ >= nextDue_) runDue();
}

// Does, in time order, everything that has fallen due: player ticks, frames, the host's calls.
void TextConsole::runDue() {
  // Each pass handles the earliest of the three events, and nextDue_ is set only once that event
  // lies in the future. On a tie the player tick goes before the frame, and the frame before a
  // separate host call.
  for (;;) {
    const Cycles tick = player_.running ? player_.nextTick : kNever;
    const Cycles due = std::min({tick, nextFrame_, hostDeadline_});
    if (due > now_) {
      nextDue_ = due;
      return;
    }
    if (due == tick) {
      playerTick(player_, ports_.speaker);
    } else if (due == nextFrame_) {
      // After a long wait the frames missed meanwhile would all show the same page: show one.
      nextFrame_ = (now_ / kFrameCycles + 1) * kFrameCycles;
      presentFrame();
      collectKeys();
      ports_.host.steadyUntil(steadyUntil());
      speakerChanged_ = false;
      // The deadline is put at least one cycle ahead, so a host that answers with a time already
      // past cannot keep this loop running.
      hostDeadline_ = std::max(ports_.host.reached(now_), now_ + 1);
    } else {
      hostDeadline_ = std::max(ports_.host.reached(now_), now_ + 1);
    }
  }
}

ScreenView TextConsole::view() const {
  ScreenView v;
  v.page = page_.memory.data();
  v.palette = page_.palette;
  v.blinkVisible = (now_ / kBlinkHalfPeriodCycles) % 2 == 0;
  v.cursorRow = page_.row;
  v.cursorColumn = page_.column;
  return v;
}

void TextConsole::presentFrame() { ports_.display.present(view(), now_); }

Cycles TextConsole::steadyUntil() const {
  if (player_.running || speakerChanged_) return now_;
  if (!anyCellBlinks(page_)) return kNever;
  // The next change of blink phase: at cycle 300000 the phase number is 1, so the result is 2 *
  // 272720 = 545440.
  return (now_ / kBlinkHalfPeriodCycles + 1) * kBlinkHalfPeriodCycles;
}

// The queue is empty: the host hears of it, and keys it hands over now are taken.
void TextConsole::askHostForKey() {
  const Cycles wanted = std::max(ports_.host.keyWanted(now_), now_ + 1);
  // The host can only bring its call forward here; a later wish leaves the earlier deadline alone.
  if (wanted < hostDeadline_) {
    hostDeadline_ = wanted;
    nextDue_ = std::min(nextDue_, wanted);
  }
  collectKeys();
}

void TextConsole::collectKeys() {
  arrived_.clear();
  ports_.keys.collect(now_, arrived_);
  for (const PcKey& k : arrived_) pushKey(keyboard_, k);
}

// ---- screen ----

void TextConsole::setTextMode() {
  advance(cost::setTextMode);
  // The console always shows the 80x25 colour page; only the first call switches to it.
  if (textModeSet_) return;
  textModeSet_ = true;
  page_.foreground = 7;
  page_.background = 0;
  page_.attribute = attributeOf(7, 0);
  // The attribute has to be set before this, since the blanks take it.
  clearPage(page_);
  page_.palette = kDefaultPalette;
}

void TextConsole::setPageSize() { advance(cost::setTextMode); }

void TextConsole::checkColour(std::optional<int> foreground, std::optional<int> background) const {
  if (!foreground && !background) illegalFunctionCall();
  if (foreground && (*foreground < 0 || *foreground > 31)) illegalFunctionCall();
  if (background && (*background < 0 || *background > 15)) illegalFunctionCall();
}

void TextConsole::setColours(std::optional<int> foreground, std::optional<int> background) {
  advance(cost::setColours);
  // Both values are checked before either is stored, so a refused call leaves the colours as they
  // were. A missing value keeps its present setting.
  checkColour(foreground, background);
  if (foreground) page_.foreground = *foreground;
  if (background) page_.background = *background;
  page_.attribute = attributeOf(page_.foreground, page_.background);
}

void TextConsole::moveCursor(int row, int column) {
  advance(cost::moveCursor);
  if (row < 1 || row > kRows || column < 1 || column > kColumns) illegalFunctionCall();
  page_.row = row;
  page_.column = column;
}

void TextConsole::printText(std::string_view text) {
  // The cells change before the time is charged, so a frame falling due within that time shows the
  // new text.
  kalbosh::printText(page_, text);
  advance(cost::character * text.size());
}

void TextConsole::printLine(std::string_view text) {
  kalbosh::printText(page_, text);
  // A text that fills column 80 leaves its wrap pending, and this break uses it up, so no blank
  // row follows.
  lineBreak(page_);
  advance(cost::character * (text.size() + 1));
}

void TextConsole::clearScreen() {
  clearPage(page_);
  advance(cost::clearScreen);
}

void TextConsole::setPaletteEntry(int colour, int displayColour) {
  advance(cost::setPaletteEntry);
  if (colour < 0 || colour > 15 || displayColour < -1 || displayColour > 63) illegalFunctionCall();
  if (!ports_.display.paletteChangeable()) illegalFunctionCall();
  if (displayColour >= 0)
    page_.palette[static_cast<std::size_t>(colour)] = static_cast<std::uint8_t>(displayColour);
}

int TextConsole::cursorRow() {
  advance(cost::cursorReport);
  return reportedRow(page_);
}

int TextConsole::cursorColumn() {
  advance(cost::cursorReport);
  return reportedColumn(page_);
}

// ---- keyboard ----

Text TextConsole::pollKey() {
  advance(cost::pollKey);
  collectKeys();
  if (keyboard_.pendingBound.empty() && keyboard_.queue.empty()) {
    askHostForKey();
  }
  return takeForPoll(keyboard_);
}

Text TextConsole::waitKey() {
  advance(cost::waitKey);
  bool shown = false;
  for (;;) {
    collectKeys();
    if (auto key = takeForWait(keyboard_)) return *key;
    askHostForKey();
    if (auto key = takeForWait(keyboard_)) return *key;
    if (!shown) {
      presentFrame();  // the program waits: the display shows the page as it stands
      shown = true;
    }
    const Cycles tick = player_.running ? player_.nextTick : kNever;
    // With nothing sounding or blinking, no frame would differ, so the host may sleep longer.
    const Cycles frame = player_.running || anyCellBlinks(page_) ? nextFrame_ : now_ + kQuietWaitCycles;
    const Cycles limit = std::min({tick, frame, hostDeadline_});
    // The clamp holds the host's answer between now_ and limit, so time neither runs back nor
    // skips past the next event.
    advanceTo(std::clamp(ports_.host.idle(now_, limit), now_, limit));
  }
}

void TextConsole::bindFunctionKey(int keyNumber, std::string_view text) {
  advance(cost::bindFunctionKey);
  const int slot = functionKeySlot(keyNumber);
  // Numbers 15 to 26 give slot -1 and bind nothing. A text is cut to 15 bytes, and an empty one
  // removes the binding.
  if (slot >= 0) keyboard_.boundTexts[static_cast<std::size_t>(slot)] = std::string(text.substr(0, 15));
}

void TextConsole::narrate(std::string_view words) {
  if (ports_.narrator) ports_.narrator->say(words);
}

void TextConsole::tellGameStarted() {
  // The state saved at the reseed is told, because randomState_ moves on with each number drawn.
  if (ports_.observer) ports_.observer->gameStarted(reseededState_, reseedWasPreset_);
}

void TextConsole::tellRowScored(int row, std::string_view guess, const RowMarks& marks) {
  if (ports_.observer) ports_.observer->rowScored(row, guess, marks);
}

void TextConsole::tellRowShown(int row) {
  if (ports_.observer) ports_.observer->rowShown(row);
}

void TextConsole::tellGameWon(int guesses) {
  if (ports_.observer) ports_.observer->gameWon(guesses);
}

void TextConsole::tellGameLost() {
  if (ports_.observer) ports_.observer->gameLost();
}

// ---- tones ----

void TextConsole::stop() {
  if (player_.running) speakerChanged_ = true;
  stopPlayer(player_, ports_.speaker, now_);
}

void TextConsole::playTone(int frequency, float duration) {
  advance(cost::playTone);
  // signbit also refuses -0.0, which a test for less than zero would let through.
  if (std::isnan(duration) || std::signbit(duration)) illegalFunctionCall();
  if (duration == 0.0f) {
    stop();
    return;
  }
  if (std::nearbyint(static_cast<double>(duration)) > 65535.0) illegalFunctionCall();
  // Each unit of duration counts 22: 3000 gives 66000, capped at 65535, and 0.01 gives 0.22, which
  // rounds to 0 and adds no tone.
  const double u = std::min(std::nearbyint(22.0 * static_cast<double>(duration)), 65535.0);
  if (u == 0.0) return;

  while (player_.waitingTones > 1 || player_.ticksLeft > 1) advanceTo(player_.nextTick);
  // This comes after the wait above, so a bad frequency is refused only when the earlier tones
  // have almost run out.
  if (frequency != 0 && (frequency < 37 || frequency > 32767)) illegalFunctionCall();

  const ToneEntry entry{toneLength(static_cast<std::uint32_t>(u)), toneDivisor(frequency)};
  while (player_.queue.size() >= kToneQueueCapacity) advanceTo(player_.nextTick);
  player_.queue.push_back(entry);
  ++player_.waitingTones;
  // An idle player has no tick in the schedule, so its first one is set here and nextDue_ lowered
  // to it.
  if (!player_.running) {
    player_.running = true;
    speakerChanged_ = true;
    player_.nextTick = firstTickAfterStart(now_);
    nextDue_ = std::min(nextDue_, player_.nextTick);
  }
}

void TextConsole::waitForTonesToEnd() {
  while (player_.running) advanceTo(player_.nextTick);
}

void TextConsole::pauseLoop(float limit, float& counter) {
  counter = 1.0f;
  // A limit of 3 makes three passes and leaves counter at 4; a limit below 1 makes none and leaves
  // it at 1.
  while (counter <= limit) {
    counter = counter + 1.0f;
    advance(cost::pausePass);
  }
}

float TextConsole::randomUnit() {
  advance(cost::randomUnit);
  return nextRandomUnit(randomState_);
}

void TextConsole::reseedFromClock() {
  advance(cost::reseed);
  // Noted before presetReseed_ is cleared. A preset serves one reseed, and the next goes by the
  // host's time of day again.
  reseedWasPreset_ = presetReseed_.has_value();
  if (presetReseed_)
    randomState_ = *presetReseed_ & kRandomStateMask;
  else
    reseedRandom(randomState_, ports_.host.timeOfDay(now_));
  presetReseed_.reset();
  reseededState_ = randomState_;
}

void TextConsole::presetNextReseed(std::uint32_t state) { presetReseed_ = state & kRandomStateMask; }

// ---- pictures and program control ----

void TextConsole::loadScreenImage(const Text& name) {
  advance(cost::loadImageBase);
  try {
    if (options_.builtInPictures.empty()) {
      loadMemoryImage(options_.directory, name, page_.memory);
    } else if (name.empty()) {
      throw ConsoleError(error::badFileName);
    } else if (const BuiltInFile* file = findBuiltInFile(options_.builtInPictures, name)) {
      storeMemoryImage(file->bytes, page_.memory);
    } else {
      throw ConsoleError(error::fileNotFound);
    }
  } catch (ConsoleError& e) {
    // The error gains the name asked for and the folder on its way out. Bytes stored before a
    // short file failed stay on the page.
    e.file = name;
    e.folder = options_.directory;
    throw;
  }
  advance(cost::loadImagePerKilobyte * 4);
}

void TextConsole::installErrorTrap(ErrorTrap handler) { trap_ = handler; }

void TextConsole::resetProgramState() {
  advance(cost::reset);
  if (depth_ > 0) illegalFunctionCall();
  stop();
  data_.line.reset();
  data_.offset = 0;
  trap_ = nullptr;
  handlerActive_ = false;
}

Text TextConsole::readDataItem() {
  advance(cost::dataItem);
  return kalbosh::readDataItem(data_);
}

void TextConsole::handBack() {
  // This comes before view() copies the palette, so the final page goes out in the default
  // colours.
  page_.palette = kDefaultPalette;
  ports_.display.handBack(view());
  ended_ = true;
}

void TextConsole::endProgram() {
  stop();
  handBack();
  throw ProgramEnd{};
}

void TextConsole::reportError(const ConsoleError& error, std::string_view location) {
  printLine();
  printLine(std::string(error.what()) + " in " + std::string(location));
  stop();
  printLine();
  printText("Hit any key to return to system");
  narrate(std::string(error.what()) + " in " + std::string(location) + ". Hit any key to return to system.");
  advance(cost::errorReportPause);
  collectKeys();
  // Keys typed before or during the pause are thrown away, with the rest of a bound text, so that
  // only a later key ends the wait.
  keyboard_.queue.clear();
  keyboard_.pendingBound.clear();
  waitKey();
  printLine();
  handBack();
  throw ProgramEnd{};
}

}  // namespace kalbosh
