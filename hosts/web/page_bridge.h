#pragma once
// The calls between the program and its page (site/kalbosh-page.js). Everything the web host
// asks of the browser goes through here.

#include <cstdint>
#include <optional>

#include "console/ports.h"
#include "platform/keys/browser_key.h"

namespace kalbosh {

// performance.now(), the clock the page stamps keys with.
double pageNowMs();
// Sleeps until `untilMs`, or until a key is waiting when `untilKey`.
void pageSleepUntil(double untilMs, bool untilKey);
bool pageKeyWaiting();
// The oldest waiting key if it arrived at or before `notAfterMs`.
std::optional<BrowserKey> pageTakeKey(double notAfterMs);
// The pixel rows [first, end) of the 720 x 400 RGBA pixels changed: the page copies them to the canvas.
void pageShowPixels(const std::uint8_t* rgba, int firstRow, int endRow);
// What window.kalbosh.state() reports.
void pageSetState(const ScreenView& view, bool ended);
TimeOfDay pageTimeOfDay();
// The time the address holds still (?clock=HH:MM:SS.hh), if any.
std::optional<TimeOfDay> pageHeldClock();
// The audio frame (48 kHz) the page's audio plays next; -1 while its audio does not run (before
// the first key or click, or muted).
std::int64_t pageAudioFrame();
// Samples for the audio to play from audio frame `startFrame` on; `sounding`: the sound goes on
// after them, so the audio running out there would be heard.
void pageAudioPlay(const std::int16_t* samples, int count, std::int64_t startFrame, bool sounding);
// For the tests (?firsttone=CYCLES): the machine time whose sample phase the first tone takes.
std::optional<Cycles> pageFirstToneAt();
// Waits for the player to ask for a new run.
void pageWaitForPlayAgain();

}  // namespace kalbosh
