#include "platform/audio/streaming_sound_output.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/audio/band_limited_step.h"
#include "platform/audio/pending_changes.h"
#include "platform/audio/sound_clock.h"
#include "platform/audio/speaker_synth.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

// How late the game's thread may make its changes (it wakes late from its sleeps, more so on a
// busy machine) and still have them sound at their time. Part of the latency.
constexpr Nanoseconds kArrivalSlackNs = 8000000;

constexpr Nanoseconds kNoDeadline = INT64_MAX;
// After this much silence the device is stopped and the thread sleeps until the next change: long
// enough that the rests of a tune keep the device running, short enough that a waiting screen
// costs no wake-ups.
constexpr std::int64_t kPauseAfterFrames = std::int64_t(kSampleRate);
// The game syncs at every frame it paces; syncs alone wake a sleeping thread only when this many
// wait, so that the queue never fills.
constexpr std::size_t kSyncsBeforeWake = 4096;
// At the end what was asked for is played out, up to this much.
constexpr std::int64_t kMostFramesAtEnd = std::int64_t(kSampleRate);
const char* const kLateDescription = "none (silent): the sound device did not open in time";

void atomicMax(std::atomic<double>& a, double v) {
  double old = a.load(std::memory_order_relaxed);
  while (v > old && !a.compare_exchange_weak(old, v, std::memory_order_relaxed)) {
  }
}

void atomicAdd(std::atomic<double>& a, double v) {
  double old = a.load(std::memory_order_relaxed);
  while (!a.compare_exchange_weak(old, old + v, std::memory_order_relaxed)) {
  }
}

}  // namespace

StreamingSoundOutput::StreamingSoundOutput(std::unique_ptr<PcmSink> sink) {
  auto given = std::make_shared<std::unique_ptr<PcmSink>>(std::move(sink));
  open_.store(true);  // open already: nothing the caller plays is lost
  start([given](std::string&) { return std::move(*given); }, kNoDeadline);
}

StreamingSoundOutput::StreamingSoundOutput(SinkOpener open, Nanoseconds openDeadline) {
  start(std::move(open), openDeadline);
}

void StreamingSoundOutput::start(SinkOpener open, Nanoseconds openDeadline) {
  // Built now, before the caller starts its clock, rather than at the first edge: on a slow
  // machine building it held the thread up for tens of milliseconds as the first tone began.
  bandLimitedStepTable();
  opening_ = std::make_shared<Opening>();
  opening_->deadline = openDeadline;
  thread_ = std::thread([this, opening = opening_, open = std::move(open)] {
    std::string error;
    std::unique_ptr<PcmSink> sink = open(error);
    bool inTime = false;
    {
      const std::lock_guard lock(opening->mutex);
      inTime = sink && !opening->givenUp && monotonicNs() <= opening->deadline;
      opening->state = inTime ? Opening::open : Opening::closed;
      if (inTime)
        opening->description = sink->description();
      else if (!sink)
        opening->description = error;
      else
        opening->description = kLateDescription;
    }
    opening->done.notify_all();
    if (!inTime) return;  // the output may be gone by now: touch nothing of it
    open_.store(true, std::memory_order_release);
    run(std::move(sink));
  });
}

StreamingSoundOutput::~StreamingSoundOutput() {
  {
    const std::lock_guard lock(opening_->mutex);
    // A device given ready is open at once, however late the thread starts; one that is still
    // opening may be stuck in the device's open, and closes the device itself if it ever returns.
    if (opening_->state == Opening::opening && opening_->deadline != kNoDeadline) {
      opening_->givenUp = true;
      thread_.detach();
      return;
    }
  }
  stopping_.store(true);
  wake();
  if (thread_.joinable()) thread_.join();
}

std::string StreamingSoundOutput::description() const {
  std::unique_lock lock(opening_->mutex);
  auto decided = [&] { return opening_->state != Opening::opening || opening_->givenUp; };
  if (opening_->deadline == kNoDeadline)
    opening_->done.wait(lock, decided);
  else
    opening_->done.wait_until(
        lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(opening_->deadline)), decided);
  if (!decided()) {
    opening_->givenUp = true;
    opening_->description = kLateDescription;
  }
  return opening_->description;
}

void StreamingSoundOutput::push(const Event& event) {
  if (!open_.load(std::memory_order_acquire)) return;  // silent until the device is open
  if (!queue_.push(event)) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Pairs with the fence in sleep(): either the thread sees this event or this sees it asleep.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (asleep_.load() && (event.kind == Event::change || queue_.size() >= kSyncsBeforeWake)) wake();
}

void StreamingSoundOutput::wake() {
  asleep_.store(0);
  asleep_.notify_one();
}

void StreamingSoundOutput::sleep() {
  asleep_.store(1);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (queue_.size() == 0 && !stopping_.load()) asleep_.wait(1);
  asleep_.store(0);
  sleeps_.fetch_add(1, std::memory_order_relaxed);
}

void StreamingSoundOutput::toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) {
  push({Event::change, divisor, at, at + Cycles(length) * kPlayerTickCycles, 0});
}

void StreamingSoundOutput::stopped(Cycles at, bool) { push({Event::change, 0, at, at, 0}); }

void StreamingSoundOutput::syncClock(Cycles now, std::int64_t monotonicNs) {
  push({Event::sync, 0, now, 0, monotonicNs});
}

SoundOutputStats StreamingSoundOutput::stats() const {
  SoundOutputStats s;
  s.underruns = underruns_.load();
  s.droppedEvents = dropped_.load();
  s.clockJumps = jumps_.load();
  s.pauses = pauses_.load();
  s.sleeps = sleeps_.load();
  s.samplesWritten = written_.load();
  const long n = latencyCount_.load();
  s.latencyMeanMs = n ? latencySumMs_.load() / double(n) : 0;
  s.latencyMaxMs = latencyMaxMs_.load();
  return s;
}

void StreamingSoundOutput::run(std::unique_ptr<PcmSink> sink) {
  const std::size_t block =
      std::clamp<std::size_t>(sink->blockSamples() ? sink->blockSamples() : 240, 64, 1024);
  const auto buffer = static_cast<std::int64_t>(std::max(sink->bufferSamples(), 2 * block));
  // A block is rendered when the device holds this much, so that the write does not wait.
  const std::int64_t fillTarget = buffer - std::int64_t(block);
  // Machine time is heard this long after it happens: the device's fill, the block being
  // rendered, the samples before an edge that it shapes, and the changes' slack.
  const Nanoseconds marginNs = framesNs(std::int64_t(block) + kStepTaps) + kArrivalSlackNs;
  const Nanoseconds nominalLatencyNs = framesNs(fillTarget) + marginNs;

  SpeakerSynth synth;
  std::vector<std::int16_t> samples(block);
  PendingChanges pending;

  // The device starts with its buffer full of silence (a device starts once its buffer is
  // full), so that the first blocks of sound meet the same delay as all later ones; so it does
  // again after each pause.
  std::int64_t written = 0;
  const std::vector<std::int16_t> silence(std::size_t(buffer), 0);
  auto prime = [&] {
    if (!sink->write(silence.data(), silence.size())) return false;
    written += buffer;
    return true;
  };
  if (!prime()) return sink->finish();
  SoundClock clock(nominalLatencyNs, marginNs, monotonicNs());

  auto takeEvents = [&] {
    Event e;
    while (queue_.pop(e)) {
      if (e.kind == Event::sync)
        clock.sync(e.at, e.monotonicNs);
      else
        pending.add(e.at, e.divisor, e.until);
    }
    // Until the mapping is set there is no saying when the changes happen; keep only the latest.
    if (!clock.anchored()) pending.keepLatest(1024);
  };

  std::int64_t quietFrames = 0;  // rendered since something last sounded
  std::int64_t framesAtEnd = 0;  // rendered since the output was asked to stop
  bool stopping = false;
  for (;;) {
    if (!stopping && stopping_.load(std::memory_order_acquire)) {
      stopping = true;
      takeEvents();  // all that was asked for before the end is in the queue by now
    }
    const bool idle = pending.empty() && synth.quiet();
    if (stopping && (idle || !clock.anchored() || framesAtEnd >= kMostFramesAtEnd)) break;
    if (!stopping && idle && quietFrames >= kPauseAfterFrames) {
      sink->pause();
      pauses_.fetch_add(1, std::memory_order_relaxed);
      do {
        sleep();
        takeEvents();
      } while (pending.empty() && !stopping_.load());
      if (pending.empty()) continue;
      clock.restarted(monotonicNs(), written);
      if (!prime()) break;
      quietFrames = 0;
    }

    // Paced by the monotonic clock: wake when the device is down to its fill target.
    sleepUntilNs(clock.heardAt(written - fillTarget));
    const Nanoseconds now = monotonicNs();
    const long queued = sink->queued();
    const long underruns = sink->underruns();
    underruns_.store(underruns, std::memory_order_relaxed);
    clock.observeDevice(now, written, queued, underruns);
    takeEvents();

    clock.settle(now, written, synth.time(), synth.quiet(), pending.nextChange());

    if (clock.anchored()) {
      pending.handOver(synth, clock, block);
      const double ms = double(clock.latency(written, synth.time())) / 1e6;
      atomicAdd(latencySumMs_, ms);
      latencyCount_.fetch_add(1, std::memory_order_relaxed);
      atomicMax(latencyMaxMs_, ms);
    }
    jumps_.store(clock.jumps(), std::memory_order_relaxed);

    synth.render(samples.data(), block);
    if (!sink->write(samples.data(), block)) break;
    written += std::int64_t(block);
    clock.rendered(std::int64_t(block), synth.quiet());
    written_.store(std::uint64_t(written), std::memory_order_relaxed);
    quietFrames = synth.quiet() ? quietFrames + std::int64_t(block) : 0;
    if (stopping) framesAtEnd += std::int64_t(block);
  }

  // Fade out whatever still sounds (cut short, or never placed), so that the end does not click.
  if (!synth.quiet()) {
    synth.apply({synth.time(), 0});
    for (int k = 0; k < 2; ++k) {
      synth.render(samples.data(), block);
      if (!sink->write(samples.data(), block)) break;
    }
  }
  sink->finish();
}

}  // namespace kalbosh
