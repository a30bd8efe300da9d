#pragma once
// The calls between the program and its page. The page's side is JavaScript: page_bridge.js (the
// host calls, linked into the module) over the page's Module.page (site/kalbosh-page.js).
// Everything the web host asks of the browser goes through here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"
#include "hosts/web/screen_frame.h"
#include "platform/comfort/comfort_view.h"
#include "platform/keys/browser_key.h"

namespace kalbosh {

// Tells the page the canvas's size in pixels and the audio's frame rate, before anything else.
void pageOpen();
// The page's clock in milliseconds, the one keys are stamped with. It stands still while the
// page is hidden.
double pageNowMs();
// Sleeps until `untilMs`, or until a key is waiting when `untilKey`.
void pageSleepUntil(double untilMs, bool untilKey);
bool pageKeyWaiting();
// The oldest waiting key if it arrived at or before `notAfterMs`.
std::optional<BrowserKey> pageTakeKey(double notAfterMs);
// The frame's changed pixel rows go to the canvas; what it shows, at machine time `at`, is what
// window.kalbosh.state() reports from now on (read from the frame when asked); `ended`: the
// program's last page.
void pageShowFrame(const ScreenFrame& frame, Cycles at, bool ended);
// What the player chose on the page: reduced flashing (by the button, else the system's reduced
// motion) and contrast colours.
ComfortOptions pageComfort();
// Words for the page's live region, read out by a screen reader.
void pageSay(std::string_view words);
// The time the address holds still (?clock=HH:MM:SS.hh), if any.
std::optional<TimeOfDay> pageHeldClock();
// The audio frame the page's audio plays next; -1 while its audio does not run (before the
// first key or click, muted, or no audio at all).
std::int64_t pageAudioFrame();
// Samples for the audio to play from audio frame `startFrame` on; `sounding`: the sound goes on
// after them, so the audio running out there would be heard.
void pageAudioPlay(const std::int16_t* samples, int count, std::int64_t startFrame, bool sounding);
// For the tests (?firsttone=CYCLES): the machine time whose sample phase the first tone takes.
std::optional<Cycles> pageFirstToneAt();
// The player's record and the game's news for the page (web_record.h): `what` names the news,
// `text` carries it; the page's answer, if it gives one (the record it keeps, the challenge code
// of the address), else nothing.
std::optional<std::string> pageRecord(std::string_view what, std::string_view text);
// The run has ended: waits for the player to ask for a new one.
void pageWaitForPlayAgain();

}  // namespace kalbosh
