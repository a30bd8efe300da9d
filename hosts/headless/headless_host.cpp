/*
 * Plays a script against the running program on machine time. The console calls in through the
 * ports; reached() and keyWanted() advance the script by way of run(), which pulls commands from
 * the feed and executes those whose time has come. scriptTime_ is the moment of the next command
 * and grows only by waits and by idles that end late. Keys gather in pendingKeys_ until collect()
 * hands them over, while tones and narration are logged until a command prints them. The console
 * must be attached before a command that prints or draws the screen runs.
 */
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "platform/raster/screen_png.h"

namespace kalbosh {

namespace {

// Serves both as the answer "no moment is known" and as the ceiling that script time saturates at.
constexpr Cycles kNever = std::numeric_limits<Cycles>::max();

// Gives out each command once, by moving it from the vector, so the feed cannot be played a second
// time.
class ListFeed final : public ScriptFeed {
 public:
  explicit ListFeed(std::vector<ScriptCommand> script) : script_(std::move(script)) {}
  std::optional<ScriptCommand> next() override {
    if (next_ == script_.size()) return std::nullopt;
    return std::move(script_[next_++]);
  }

 private:
  std::vector<ScriptCommand> script_;
  std::size_t next_ = 0;
};

}  // namespace

ScriptOutlook outlookOf(const std::vector<ScriptCommand>& script) {
  // Starts from 0 and not from the defaults, which mean "may come anywhere". Lines count from 1
  // and takenLine_ starts at 0, so a kind that never occurs is never ahead.
  ScriptOutlook outlook{0, 0, false};
  for (const ScriptCommand& cmd : script) {
    if (cmd.kind == ScriptCommand::Kind::tones) outlook.lastTonesLine = cmd.line;
    if (cmd.kind == ScriptCommand::Kind::narration) outlook.lastNarrationLine = cmd.line;
    if (cmd.kind == ScriptCommand::Kind::sound) outlook.sound = true;
  }
  return outlook;
}

HeadlessHost::HeadlessHost(ScriptFeed& feed, ScriptOutlook outlook, std::ostream& out, ComfortOptions comfort)
    : feed_(feed), outlook_(outlook), out_(out), comfort_(comfort) {}

// The feed gets a copy because outlookOf still reads `script` after it. The members are
// initialised in the order of their declaration, so ownFeed_ exists before feed_ is bound to it.
HeadlessHost::HeadlessHost(std::vector<ScriptCommand> script, std::ostream& out, ComfortOptions comfort)
    : ownFeed_(std::make_unique<ListFeed>(script)),
      feed_(*ownFeed_),
      outlook_(outlookOf(script)),
      out_(out),
      comfort_(comfort) {}

// Only the reduced flashing remembers what was shown; the frames are not needed otherwise.
void HeadlessHost::present(const ScreenView& view, Cycles now) {
  if (comfort_.options().reducedFlashing) comfort_.show(view, now);
}

void HeadlessHost::say(std::string_view words) {
  if (narrationAhead()) said_.emplace_back(words);
}

const ScriptCommand* HeadlessHost::upcoming() {
  // fed_ keeps a finished feed from being asked again.
  if (!upcoming_ && !fed_) {
    upcoming_ = feed_.next();
    fed_ = !upcoming_;
  }
  return upcoming_ ? &*upcoming_ : nullptr;
}

ScriptCommand HeadlessHost::take() {
  // Needs a command in upcoming_, so call it only after upcoming() gave one or while awaitingIdle_
  // is set. It empties upcoming_, and a pointer got from upcoming() is dead afterwards.
  ScriptCommand cmd = std::move(*upcoming_);
  upcoming_.reset();
  takenLine_ = cmd.line;
  return cmd;
}

void HeadlessHost::collect(Cycles, std::vector<PcKey>& out) {
  // Appends, leaving what the caller already holds, and clears the store so that each key is
  // delivered once.
  out.insert(out.end(), pendingKeys_.begin(), pendingKeys_.end());
  pendingKeys_.clear();
}

void HeadlessHost::toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) {
  // The log and the timeline are kept apart because `tones` empties the log, while a WAV file
  // needs the whole run.
  if (tonesAhead()) toneLog_.push_back({at, divisor, length, false});
  if (outlook_.sound) timeline_.push_back({at, divisor});
}

void HeadlessHost::stopped(Cycles at, bool cut) {
  // Only a stop that cuts a tone is logged, but the timeline gets every stop, as an entry with
  // divisor 0.
  if (cut && tonesAhead()) toneLog_.push_back({at, 0, 0, true});
  if (outlook_.sound) timeline_.push_back({at, 0});
}

// Runs every command that is due at `now`; stops at an idle until the program asks for a key.
void HeadlessHost::run(Cycles now) {
  while (const ScriptCommand* cmd = upcoming()) {
    if (cmd->kind == ScriptCommand::Kind::wait) {
      // Saturated: a script of endless waits runs on, it does not wrap round to the past.
      scriptTime_ += std::min(cmd->cycles, kNever - scriptTime_);
      take();
      continue;
    }
    // After the program has ended nothing is held back by time, so waits and idles no longer delay
    // what follows.
    if (scriptTime_ > now && !ended_) return;
    if (cmd->kind == ScriptCommand::Kind::idle && !ended_) {
      awaitingIdle_ = true;
      return;
    }
    execute(take());
  }
  if (!ended_) {
    if (scriptTime_ > now) return;  // a closing wait: the program runs on until its end
    out_ << "running\n";
    throw ScriptDone{};
  }
}

Cycles HeadlessHost::reached(Cycles now) {
  // While an idle is pending the script stands still, however far the clock moves; only
  // keyWanted() releases it.
  if (!awaitingIdle_) run(now);
  if (awaitingIdle_) return kNever;
  return scriptTime_;
}

Cycles HeadlessHost::keyWanted(Cycles now) {
  if (awaitingIdle_) {
    awaitingIdle_ = false;
    take();  // the idle itself
    // Waits after an idle count from the moment the key was asked for: with script time 500 and
    // now 2000, a following wait of 100 cycles ends at 2100, not at 600.
    scriptTime_ = std::max(scriptTime_, now);
    run(now);
  }
  if (awaitingIdle_) return kNever;
  return scriptTime_;
}

Cycles HeadlessHost::idle(Cycles now, Cycles limit) {
  if (awaitingIdle_) return limit;
  // Skips straight to the next script moment, but never back: with now 100 and limit 900, script
  // time 400 gives 400 and script time 50 gives 100.
  return std::max(now, std::min(limit, scriptTime_));
}

TimeOfDay HeadlessHost::timeOfDay(Cycles now) {
  if (heldTime_) return *heldTime_;
  // Counts from midnight at cycle 0 and wraps after a day: 8650000 hundredths are 86500 seconds,
  // which reads 00:01:40.00.
  const Cycles hundredths = now * 100 / kPitHz;
  TimeOfDay t;
  t.hundredths = static_cast<int>(hundredths % 100);
  t.seconds = static_cast<int>(hundredths / 100 % 60);
  t.minutes = static_cast<int>(hundredths / 6000 % 60);
  t.hours = static_cast<int>(hundredths / 360000 % 24);
  return t;
}

void HeadlessHost::finishAfterEnd() {
  // Set before run(), so that the remaining commands all execute, keys are ignored and the end of
  // the script does not throw ScriptDone.
  ended_ = true;
  out_ << "ended\n";
  if (awaitingIdle_) {
    awaitingIdle_ = false;
    take();
  }
  run(scriptTime_);
}

void HeadlessHost::execute(const ScriptCommand& cmd) {
  switch (cmd.kind) {
    case ScriptCommand::Kind::clock:
      heldTime_ = cmd.time;
      break;
    case ScriptCommand::Kind::key:
      if (!ended_) pendingKeys_.insert(pendingKeys_.end(), cmd.keys.begin(), cmd.keys.end());
      // The console takes them all at once, and no more than its queue holds: the rest of
      // endless keys at one moment would only be dropped there.
      if (pendingKeys_.size() > kKeyQueueCapacity) pendingKeys_.resize(kKeyQueueCapacity);
      break;
    case ScriptCommand::Kind::screen:
      printScreen();
      break;
    case ScriptCommand::Kind::attrs:
      printAttrs();
      break;
    case ScriptCommand::Kind::cursor:
      out_ << "cursor " << console_->page().row << ' ' << console_->page().column << '\n';
      break;
    case ScriptCommand::Kind::palette:
      out_ << "palette";
      for (auto c : console_->page().palette) out_ << ' ' << int{c};
      out_ << '\n';
      break;
    case ScriptCommand::Kind::png: {
      std::string error;
      // A failed picture does not stop the script; the error is kept with its line for the runner
      // to report.
      if (!writeScreenPng(cmd.file, comfort_.preview(console_->view(), console_->now()), error))
        fileErrors_.push_back("line " + std::to_string(cmd.line) + ": " + error);
      break;
    }
    case ScriptCommand::Kind::tones:
      for (const ToneRecord& t : toneLog_) {
        if (t.stop)
          out_ << "stop " << t.at / kPlayerTickCycles << '\n';
        else
          out_ << "tone " << t.at / kPlayerTickCycles << ' ' << t.length << ' ' << t.divisor << '\n';
      }
      toneLog_.clear();
      if (!tonesAhead()) toneLog_.shrink_to_fit();
      break;
    case ScriptCommand::Kind::narration:
      out_ << "narration\n";
      for (const std::string& words : said_) out_ << "said " << words << '\n';
      said_.clear();
      if (!narrationAhead()) said_.shrink_to_fit();
      break;
    case ScriptCommand::Kind::sound:
      sounds_.push_back(cmd);  // the runner writes the sound when the run ends
      break;
    case ScriptCommand::Kind::wait:
    case ScriptCommand::Kind::idle:
      break;
  }
}

void HeadlessHost::printScreen() const {
  std::string text = "screen\n";
  const Page& page = console_->page();
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) appendGlyphUtf8(text, cellChar(page, r, c));
    text += '\n';
  }
  out_ << text;
}

void HeadlessHost::printAttrs() const {
  static const char* hex = "0123456789ABCDEF";
  std::string text = "attrs\n";
  const Page& page = console_->page();
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const std::uint8_t a = cellAttr(page, r, c);
      // High half first, so attribute 0x1E prints as 1E.
      text += hex[a >> 4];
      text += hex[a & 15];
    }
    text += '\n';
  }
  out_ << text;
}

}  // namespace kalbosh
