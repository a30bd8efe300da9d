#include "hosts/web/web_host.h"

#include <algorithm>
#include <limits>

#include "hosts/web/page_bridge.h"
#include "platform/clock/time_of_day.h"

namespace kalbosh {

namespace {
constexpr Cycles kNever = std::numeric_limits<Cycles>::max();
// How far a quiet polling loop may run ahead of real time before the page sleeps; it sleeps
// half of it, so a title that polls for keys wakes four times a second.
constexpr double kQuietLeadMs = 500;

Nanoseconds pageNowNs() { return static_cast<Nanoseconds>(pageNowMs() * 1e6); }
}  // namespace

double WebHost::dueMs(Cycles at) const { return static_cast<double>(dueNs(pace_, at)) / 1e6; }

Cycles WebHost::cyclesAt(double ms) const {
  return kalbosh::cyclesAt(pace_, static_cast<Nanoseconds>(ms * 1e6));
}

void WebHost::keepPace(Cycles now) {
  const Nanoseconds real = pageNowNs();
  if (!started_) {
    pace_ = {now, real};
    started_ = true;
  }
  boundLag(pace_, now, real);
  sound_.sync(now, dueMs(now));
}

// Nothing was seen or heard while machine time ran ahead, so the lead can go unnoticed.
void WebHost::dropLead(Cycles now) {
  const Nanoseconds real = pageNowNs();
  if (quiet_ && dueNs(pace_, now) > real) {
    pace_ = {now, real};
    sound_.sync(now, dueMs(now));
  }
}

void WebHost::sleepUntil(double untilMs, bool untilKey) {
  while (sound_.busy()) {
    // Once the program's moment has come, what it does next may change the sound: its samples
    // wait for it (a change renders them), unless the audio is about to run out. Rendered first,
    // on a wake a little late, they ran past the time of the change the program then made, and
    // the change came late.
    if (pageNowMs() >= untilMs || (untilKey && pageKeyWaiting())) {
      if (sound_.runningLow()) sound_.feed();
      return;
    }
    sound_.feed();
    if (!sound_.busy()) break;
    pageSleepUntil(std::min(untilMs, pageNowMs() + kWebFeedMs), untilKey);
  }
  pageSleepUntil(untilMs, untilKey);
}

void WebHost::show(const ScreenView& view, Cycles now, bool ended) {
  if (!frame_.show(view) && !ended) return;
  keepPace(now);
  // A change appears when it is due, never early; but a key that comes while nothing sounds
  // need not wait behind a change of a quiet lead: the lead goes and the change shows now.
  sleepUntil(dueMs(now), quiet_);
  if (quiet_ && pageKeyWaiting()) dropLead(now);
  quiet_ = true;
  frame_.keep(view);
  if (!ended) shownAt_ = now;
  pageShowFrame(frame_, shownAt_, ended);
}

void WebHost::present(const ScreenView& view, Cycles now) {
  if (const ComfortOptions chosen = pageComfort(); !(chosen == comfort_.options())) comfort_.choose(chosen);
  show(comfort_.show(view, now), now, false);
}

// The last page stays: nothing may hold it back.
void WebHost::handBack(const ScreenView& view) { show(comfort_.unheld(view), 0, true); }

void WebHost::say(std::string_view words) { pageSay(words); }

void WebHost::collect(Cycles now, std::vector<PcKey>& out) {
  keepPace(now);
  // A key taken while running ahead must not wait for real time to catch up before it shows.
  if (pageKeyWaiting()) dropLead(now);
  // A key stamped before the next cycle is due now: machine time follows the page's clock in
  // whole cycles, from below, and while that clock stands still (a page just shown again) it
  // would never reach a key stamped at the clock's own moment, the program asking again and
  // again without ever giving the page back.
  while (auto key = pageTakeKey(dueMs(now + 1)))
    if (auto pc = pcKeyFromBrowser(*key)) out.push_back(*pc);
}

void WebHost::toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) {
  sound_.change(at, divisor, at + Cycles(length) * kPlayerTickCycles);
  quiet_ = false;
}

void WebHost::stopped(Cycles at, bool) {
  sound_.change(at, 0, at);
  quiet_ = false;
}

Cycles WebHost::reached(Cycles now) {
  keepPace(now);
  const double due = dueMs(now);
  if (!quiet_) {
    sleepUntil(due, false);
    quiet_ = true;
  } else if (due - pageNowMs() > kQuietLeadMs) {
    sleepUntil(due - kQuietLeadMs / 2, true);
    if (pageKeyWaiting()) dropLead(now);
  }
  return kNever;  // frames call in often enough
}

Cycles WebHost::idle(Cycles now, Cycles limit) {
  keepPace(now);
  if (pageKeyWaiting()) dropLead(now);
  sleepUntil(dueMs(limit), true);
  if (pageKeyWaiting()) dropLead(now);
  const double real = pageNowMs();
  if (real >= dueMs(now)) quiet_ = true;
  // Machine time follows real time while the program waits.
  return std::clamp(cyclesAt(real), now, limit);
}

TimeOfDay WebHost::timeOfDay(Cycles) { return heldClock_ ? *heldClock_ : localTimeOfDay(); }

}  // namespace kalbosh
