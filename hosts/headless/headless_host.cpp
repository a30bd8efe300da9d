#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

#include "console/cp437.h"
#include "console/keyboard.h"
#include "platform/raster/screen_png.h"
#include "platform/record/challenge_code.h"
#include "platform/record/record_file.h"
#include "platform/record/record_text.h"
#include "platform/record/share_text.h"

namespace kalbosh {

namespace {

constexpr Cycles kNever = std::numeric_limits<Cycles>::max();
// A change of the timeline as the spool keeps it: its time and divisor, little-endian.
constexpr std::size_t kChangeBytes = 10;

void appendText(Spool& spool, const std::string& text) { spool.append(text.data(), text.size()); }

// A line of `tones` into the spool, "WORD N N N" as it prints it, without a string for it: a run
// makes thousands a game.
void appendToneLine(Spool& spool, std::string_view word, std::initializer_list<std::uint64_t> numbers) {
  char line[64];
  char* at = std::copy(word.begin(), word.end(), line);
  for (const std::uint64_t n : numbers) {
    *at++ = ' ';
    at = std::to_chars(at, line + sizeof line, n).ptr;
  }
  *at++ = '\n';
  spool.append(line, static_cast<std::size_t>(at - line));
}

void appendChange(Spool& spool, SpeakerChange change) {
  unsigned char bytes[kChangeBytes];
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(change.at >> (8 * i));
  bytes[8] = static_cast<unsigned char>(change.divisor & 0xFF);
  bytes[9] = static_cast<unsigned char>(change.divisor >> 8);
  spool.append(bytes, kChangeBytes);
}

SpeakerChange changeFrom(const char* bytes) {
  auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  SpeakerChange change;
  for (std::size_t i = 0; i < 8; ++i) change.at |= Cycles{byte(i)} << (8 * i);
  change.divisor = static_cast<std::uint16_t>(byte(8) | byte(9) << 8);
  return change;
}

// Every byte of `spool` to `out`.
void copy(const Spool& spool, std::ostream& out) {
  Spool::Reader reader(spool);
  char piece[8192];
  while (const std::size_t n = reader.read(piece, sizeof piece))
    out.write(piece, static_cast<std::streamsize>(n));
}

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

HeadlessHost::HeadlessHost(const std::vector<ScriptCommand>& script, std::ostream& out,
                           ComfortOptions comfort)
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
  if (narrationAhead()) appendText(said_, "said " + std::string(words) + '\n');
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
  if (tonesAhead()) appendToneLine(toneLog_, "tone", {at / kPlayerTickCycles, length, divisor});
  if (outlook_.sound) appendChange(timeline_, {at, divisor});
}

void HeadlessHost::stopped(Cycles at, bool cut) {
  if (cut && tonesAhead()) appendToneLine(toneLog_, "stop", {at / kPlayerTickCycles});
  if (outlook_.sound) appendChange(timeline_, {at, 0});
}

void HeadlessHost::replayTimeline(const std::function<void(SpeakerChange)>& take) const {
  Spool::Reader reader(timeline_);
  char piece[kChangeBytes * 512];
  std::size_t have = 0;
  while (const std::size_t n = reader.read(piece + have, sizeof piece - have)) {
    have += n;
    const std::size_t whole = have - have % kChangeBytes;
    for (std::size_t at = 0; at < whole; at += kChangeBytes) take(changeFrom(piece + at));
    std::memmove(piece, piece + whole, have - whole);
    have -= whole;
  }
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
    keeper_.leave();  // the sitting ends with the script, as a player walks away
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
  ended_ = true;
  keeper_.leave();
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
      if (!writeScreenPng(cmd.file, comfort_.preview(console_->view(), console_->now()), error))
        fileErrors_.push_back("line " + std::to_string(cmd.line) + ": " + error);
      break;
    }
    case ScriptCommand::Kind::tones:
      copy(toneLog_, out_);
      toneLog_.clear();
      break;
    case ScriptCommand::Kind::narration:
      out_ << "narration\n";
      copy(said_, out_);
      said_.clear();
      break;
    case ScriptCommand::Kind::sound:
      sounds_.push_back(cmd);  // the runner writes the sound when the run ends
      break;
    case ScriptCommand::Kind::record:
      if (cmd.file.empty())
        printRecord();
      else
        recordFile_ = cmd;
      break;
    case ScriptCommand::Kind::challenge:
      console_->presetNextReseed(cmd.state);
      break;
    case ScriptCommand::Kind::share:
      printShare();
      break;
    case ScriptCommand::Kind::wait:
    case ScriptCommand::Kind::idle:
      break;
  }
}

void HeadlessHost::countGame(const PlayedGame& game) {
  if (!recordFile_) return;
  RecordFileResult result;
  std::string error;
  if (!countIntoRecordFile(recordFile_->file, game, result, error))
    fileErrors_.push_back("line " + std::to_string(recordFile_->line) + ": " + error);
  notices_.insert(notices_.end(), result.notices.begin(), result.notices.end());
}

// The record as its file holds it, read under its lock; "record none" while the script names no file.
void HeadlessHost::printRecord() {
  if (!recordFile_) {
    out_ << "record none\n";
    return;
  }
  RecordFileResult result;
  std::string error;
  if (!readRecordFile(recordFile_->file, result, error))
    fileErrors_.push_back("line " + std::to_string(recordFile_->line) + ": " + error);
  notices_.insert(notices_.end(), result.notices.begin(), result.notices.end());
  out_ << "record\n" << recordText(result.record);
}

// The last game won or lost of this run as a result to share, and the code of the game started last.
void HeadlessHost::printShare() const {
  out_ << "share\n";
  if (const auto& last = keeper_.lastFinished())
    out_ << shareText(*last, comfort_.options().contrastColours ? ShareColours::contrast : ShareColours::pc);
  if (const auto state = keeper_.lastStartedState()) out_ << "code " << challengeCode(*state) << '\n';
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
