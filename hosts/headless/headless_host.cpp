#include "hosts/headless/headless_host.h"

#include <limits>
#include <ostream>

#include "console/cp437.h"
#include "platform/raster/screen_png.h"

namespace kalbosh {

namespace {
constexpr Cycles kNever = std::numeric_limits<Cycles>::max();
}

HeadlessHost::HeadlessHost(std::vector<ScriptCommand> script, std::ostream& out, ComfortOptions comfort)
    : script_(std::move(script)), out_(out), comfort_(comfort) {
  for (std::size_t i = 0; i < script_.size(); ++i) {
    if (script_[i].kind == ScriptCommand::Kind::tones) tonesUntil_ = i + 1;
    if (script_[i].kind == ScriptCommand::Kind::narration) narrationUntil_ = i + 1;
    if (script_[i].kind == ScriptCommand::Kind::sound) keepTimeline_ = true;
  }
}

// Only the reduced flashing remembers what was shown; the frames are not needed otherwise.
void HeadlessHost::present(const ScreenView& view, Cycles now) {
  if (comfort_.options().reducedFlashing) comfort_.show(view, now);
}

void HeadlessHost::say(std::string_view words) {
  if (next_ < narrationUntil_) said_.emplace_back(words);
}

void HeadlessHost::collect(Cycles, std::vector<PcKey>& out) {
  out.insert(out.end(), pendingKeys_.begin(), pendingKeys_.end());
  pendingKeys_.clear();
}

void HeadlessHost::toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) {
  if (next_ < tonesUntil_) toneLog_.push_back({at, divisor, length, false});
  if (keepTimeline_) timeline_.push_back({at, divisor});
}

void HeadlessHost::stopped(Cycles at, bool cut) {
  if (cut && next_ < tonesUntil_) toneLog_.push_back({at, 0, 0, true});
  if (keepTimeline_) timeline_.push_back({at, 0});
}

// Runs every command that is due at `now`; stops at an idle until the program asks for a key.
void HeadlessHost::run(Cycles now) {
  while (next_ < script_.size()) {
    const ScriptCommand& cmd = script_[next_];
    if (cmd.kind == ScriptCommand::Kind::wait) {
      scriptTime_ += cmd.cycles;
      ++next_;
      continue;
    }
    if (scriptTime_ > now && !ended_) return;
    if (cmd.kind == ScriptCommand::Kind::idle && !ended_) {
      awaitingIdle_ = true;
      return;
    }
    ++next_;
    execute(cmd);
  }
  if (!ended_) {
    if (scriptTime_ > now) return;  // a closing wait: the program runs on until its end
    out_ << "running\n";
    throw ScriptDone{};
  }
}

Cycles HeadlessHost::reached(Cycles now) {
  if (!awaitingIdle_) run(now);
  if (awaitingIdle_) return kNever;
  return scriptTime_;
}

Cycles HeadlessHost::keyWanted(Cycles now) {
  if (awaitingIdle_) {
    awaitingIdle_ = false;
    ++next_;  // the idle itself
    scriptTime_ = std::max(scriptTime_, now);
    run(now);
  }
  if (awaitingIdle_) return kNever;
  return scriptTime_;
}

Cycles HeadlessHost::idle(Cycles now, Cycles limit) {
  if (awaitingIdle_) return limit;
  return std::max(now, std::min(limit, scriptTime_));
}

TimeOfDay HeadlessHost::timeOfDay(Cycles now) {
  if (heldTime_) return *heldTime_;
  const Cycles hundredths = now * 100 / kPitHz;
  TimeOfDay t;
  t.hundredths = static_cast<int>(hundredths % 100);
  t.seconds = static_cast<int>(hundredths / 100 % 60);
  t.minutes = static_cast<int>(hundredths / 6000 % 60);
  t.hours = static_cast<int>(hundredths / 360000 % 24);
  return t;
}

void HeadlessHost::finishAfterEnd() {
  ended_ = true;
  out_ << "ended\n";
  if (awaitingIdle_) {
    awaitingIdle_ = false;
    ++next_;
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
      if (!writeScreenPng(cmd.file, comfort_.preview(console_->view(), console_->now()), error))
        fileErrors_.push_back(error);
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
      if (next_ >= tonesUntil_) toneLog_.shrink_to_fit();
      break;
    case ScriptCommand::Kind::narration:
      out_ << "narration\n";
      for (const std::string& words : said_) out_ << "said " << words << '\n';
      said_.clear();
      if (next_ >= narrationUntil_) said_.shrink_to_fit();
      break;
    case ScriptCommand::Kind::wait:
    case ScriptCommand::Kind::idle:
    case ScriptCommand::Kind::sound:
      break;  // the runner writes the sound when the run ends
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
      text += hex[a >> 4];
      text += hex[a & 15];
    }
    text += '\n';
  }
  out_ << text;
}

}  // namespace kalbosh
