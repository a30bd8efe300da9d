#include "hosts/web/page_bridge.h"

#include <emscripten.h>

#include <array>

// The page's side lives in Module.kalbosh (site/kalbosh-page.js); these are its entry points.

// The bodies are JavaScript, which clang-format would break.
// clang-format off
EM_JS(double, js_now_ms, (), { return performance.now(); });

EM_ASYNC_JS(void, js_sleep, (double ms, int untilKey), {
  await new Promise(resolve => {
    const done = () => {
      clearTimeout(timer);
      Module.kalbosh.wake = null;
      resolve();
    };
    const timer = setTimeout(done, ms);
    if (untilKey) Module.kalbosh.wake = done;
  });
});

EM_JS(int, js_key_waiting, (), { return Module.kalbosh.keys.length > 0 ? 1 : 0; });

// Writes the oldest key's fields if it arrived by `notAfter`: returns 1 + 2 shift + 4 ctrl + 8 alt, or 0.
EM_JS(int, js_take_key, (double notAfter, char* key, int keySize, char* code, int codeSize), {
  const k = Module.kalbosh.keys[0];
  if (!k || k.at > notAfter) return 0;
  Module.kalbosh.keys.shift();
  stringToUTF8(k.key, key, keySize);
  stringToUTF8(k.code, code, codeSize);
  return 1 | (k.shift ? 2 : 0) | (k.ctrl ? 4 : 0) | (k.alt ? 8 : 0);
});

EM_JS(void, js_show_pixels, (const std::uint8_t* rgba, int firstRow, int endRow),
      { Module.kalbosh.showPixels(HEAPU8, rgba, firstRow, endRow); });

EM_JS(void, js_set_state,
      (const std::uint8_t* page, const std::uint8_t* palette, int blinkVisible, int ended), {
        Module.kalbosh.setState(Array.from(HEAPU8.subarray(page, page + 4000)),
                                Array.from(HEAPU8.subarray(palette, palette + 16)), blinkVisible != 0,
                                ended != 0);
      });

EM_JS(int, js_time_of_day, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 +
         Math.floor(d.getMilliseconds() / 10);
});

EM_JS(int, js_held_clock, (), { return Module.kalbosh.heldClock(); });

EM_JS(double, js_audio_frame, (), { return Module.kalbosh.audioFrame(); });

EM_JS(void, js_audio_play, (const std::int16_t* samples, int count, double startFrame, int sounding), {
  Module.kalbosh.audioPlay(HEAP16.slice(samples >> 1, (samples >> 1) + count), startFrame, sounding != 0);
});

EM_JS(double, js_first_tone_at, (), { return Module.kalbosh.firstToneAt(); });

EM_ASYNC_JS(void, js_wait_for_play_again, (), { await Module.kalbosh.playAgain(); });

// clang-format on

namespace kalbosh {

namespace {
TimeOfDay fromHundredths(int h) { return {h / 360000 % 24, h / 6000 % 60, h / 100 % 60, h % 100}; }
}  // namespace

double pageNowMs() { return js_now_ms(); }

void pageSleepUntil(double untilMs, bool untilKey) {
  if (untilKey && pageKeyWaiting()) return;
  const double ms = untilMs - js_now_ms();
  if (ms <= 0) return;
  js_sleep(ms, untilKey ? 1 : 0);
}

bool pageKeyWaiting() { return js_key_waiting() != 0; }

std::optional<BrowserKey> pageTakeKey(double notAfterMs) {
  std::array<char, 64> key{}, code{};
  const int flags = js_take_key(notAfterMs, key.data(), key.size(), code.data(), code.size());
  if (flags == 0) return std::nullopt;
  return BrowserKey{key.data(), code.data(), (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
}

void pageShowPixels(const std::uint8_t* rgba, int firstRow, int endRow) {
  js_show_pixels(rgba, firstRow, endRow);
}

void pageSetState(const ScreenView& view, bool ended) {
  js_set_state(view.page, view.palette.data(), view.blinkVisible ? 1 : 0, ended ? 1 : 0);
}

TimeOfDay pageTimeOfDay() { return fromHundredths(js_time_of_day()); }

std::optional<TimeOfDay> pageHeldClock() {
  const int h = js_held_clock();
  if (h < 0) return std::nullopt;
  return fromHundredths(h);
}

std::int64_t pageAudioFrame() { return static_cast<std::int64_t>(js_audio_frame()); }

void pageAudioPlay(const std::int16_t* samples, int count, std::int64_t startFrame, bool sounding) {
  js_audio_play(samples, count, static_cast<double>(startFrame), sounding ? 1 : 0);
}

std::optional<Cycles> pageFirstToneAt() {
  const double at = js_first_tone_at();
  if (at < 0) return std::nullopt;
  return static_cast<Cycles>(at);
}

void pageWaitForPlayAgain() { js_wait_for_play_again(); }

}  // namespace kalbosh
