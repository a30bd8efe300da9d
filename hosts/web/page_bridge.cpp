#include "hosts/web/page_bridge.h"

#include <array>
#include <cmath>

#include "platform/audio/speaker_synth.h"
#include "platform/raster/page_raster.h"

// The host calls, defined in JavaScript (page_bridge.js, linked with --js-library).
extern "C" {
void kalbosh_page_open(int width, int height, int sampleRate);
double kalbosh_page_now();
void kalbosh_page_wait(double untilMs, int untilKey);
// The oldest key if it arrived by `notAfterMs`, taken when `take`: 1 + 2 shift + 4 ctrl + 8 alt,
// its key and code written as UTF-8; 0 when there is none.
int kalbosh_page_key(double notAfterMs, int take, char* key, int keySize, char* code, int codeSize);
void kalbosh_page_frame(const std::uint8_t* rgba, int width, int firstRow, int endRow,
                        const std::uint8_t* page, int pageBytes, const std::uint8_t* palette, int paletteSize,
                        int blinkVisible, int ended, double machineTime);
// Hands `count` samples (none: only asks) and returns the audio frame played next, or -1.
double kalbosh_page_sound(const std::int16_t* samples, int count, double startFrame, int sounding);
void kalbosh_page_end();
void kalbosh_page_say(const char* words, int length);
// A number the page was opened with (the address's held clock, the tests' settings), or -1.
double kalbosh_page_setting(const char* name);
// The record's news `what` with its text; the page's answer in `answer` (its length, at most
// `answerSize`), or -1 for none.
int kalbosh_page_record(const char* what, const char* text, int length, char* answer, int answerSize);
}

namespace kalbosh {

namespace {
TimeOfDay fromHundredths(int h) { return {h / 360000 % 24, h / 6000 % 60, h / 100 % 60, h % 100}; }
}  // namespace

void pageOpen() { kalbosh_page_open(kRasterWidth, kRasterHeight, int(kSampleRate)); }

double pageNowMs() { return kalbosh_page_now(); }

void pageSleepUntil(double untilMs, bool untilKey) {
  if (untilKey && pageKeyWaiting()) return;
  if (untilMs <= kalbosh_page_now()) return;
  kalbosh_page_wait(untilMs, untilKey ? 1 : 0);
}

bool pageKeyWaiting() { return kalbosh_page_key(INFINITY, 0, nullptr, 0, nullptr, 0) != 0; }

std::optional<BrowserKey> pageTakeKey(double notAfterMs) {
  std::array<char, 64> key{}, code{};
  const int flags = kalbosh_page_key(notAfterMs, 1, key.data(), key.size(), code.data(), code.size());
  if (flags == 0) return std::nullopt;
  return BrowserKey{key.data(), code.data(), (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
}

void pageShowFrame(const ScreenFrame& frame, Cycles at, bool ended) {
  const ScreenView& shown = frame.shown();
  kalbosh_page_frame(frame.rgba(), kRasterWidth, frame.firstDirty(), frame.endDirty(), shown.page,
                     int(kPageBytes), shown.palette.data(), int(shown.palette.size()),
                     shown.blinkVisible ? 1 : 0, ended ? 1 : 0, static_cast<double>(at));
}

ComfortOptions pageComfort() {
  const double bits = kalbosh_page_setting("comfort");
  if (bits < 0) return {};
  return {(int(bits) & 1) != 0, (int(bits) & 2) != 0};
}

void pageSay(std::string_view words) { kalbosh_page_say(words.data(), int(words.size())); }

std::optional<TimeOfDay> pageHeldClock() {
  const double h = kalbosh_page_setting("clock");
  if (h < 0) return std::nullopt;
  return fromHundredths(int(h));
}

std::int64_t pageAudioFrame() { return static_cast<std::int64_t>(kalbosh_page_sound(nullptr, 0, 0, 0)); }

void pageAudioPlay(const std::int16_t* samples, int count, std::int64_t startFrame, bool sounding) {
  kalbosh_page_sound(samples, count, static_cast<double>(startFrame), sounding ? 1 : 0);
}

std::optional<Cycles> pageFirstToneAt() {
  const double at = kalbosh_page_setting("firsttone");
  if (at < 0) return std::nullopt;
  return static_cast<Cycles>(at);
}

std::optional<std::string> pageRecord(std::string_view what, std::string_view text) {
  const std::string name(what);
  std::array<char, 2048> answer{};  // longer than any record text
  const int length =
      kalbosh_page_record(name.c_str(), text.data(), int(text.size()), answer.data(), int(answer.size()));
  if (length < 0) return std::nullopt;
  return std::string(answer.data(), static_cast<std::size_t>(length));
}

void pageWaitForPlayAgain() { kalbosh_page_end(); }

}  // namespace kalbosh
