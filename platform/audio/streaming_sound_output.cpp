#include "platform/audio/streaming_sound_output.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "platform/audio/band_limited_step.h"
#include "platform/audio/sound_clock.h"
#include "platform/audio/speaker_synth.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

Nanoseconds framesNs(std::int64_t frames) { return framesToNs(frames, std::int64_t(kSampleRate)); }

// How late the game's thread may make its changes (it wakes late from its sleeps, more so on a
// busy machine) and still have them sound at their time. Part of the latency.
constexpr Nanoseconds kArrivalSlackNs = 8000000;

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

StreamingSoundOutput::StreamingSoundOutput(std::unique_ptr<PcmSink> sink)
    : sink_(std::move(sink)), description_(sink_->description()) {
  // Built now, before the caller starts its clock, rather than at the first edge: on a slow
  // machine building it held the thread up for tens of milliseconds as the first tone began.
  bandLimitedStepTable();
  thread_ = std::thread([this] { run(); });
}

StreamingSoundOutput::~StreamingSoundOutput() {
  stopping_.store(true, std::memory_order_release);
  thread_.join();
}

void StreamingSoundOutput::push(const Event& event) {
  if (!queue_.push(event)) dropped_.fetch_add(1, std::memory_order_relaxed);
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
  s.samplesWritten = written_.load();
  const long n = latencyCount_.load();
  s.latencyMeanMs = n ? latencySumMs_.load() / double(n) : 0;
  s.latencyMaxMs = latencyMaxMs_.load();
  return s;
}

void StreamingSoundOutput::run() {
  const std::size_t block =
      std::clamp<std::size_t>(sink_->blockSamples() ? sink_->blockSamples() : 240, 64, 1024);
  const auto buffer = static_cast<std::int64_t>(std::max(sink_->bufferSamples(), 2 * block));
  // A block is rendered when the device holds this much, so that the write does not wait.
  const std::int64_t fillTarget = buffer - std::int64_t(block);
  // Machine time is heard this long after it happens: the device's fill, the block being
  // rendered, the samples before an edge that it shapes, and the changes' slack.
  const Nanoseconds marginNs = framesNs(std::int64_t(block) + kStepTaps) + kArrivalSlackNs;
  const Nanoseconds nominalLatencyNs = framesNs(fillTarget) + marginNs;

  SpeakerSynth synth;
  std::vector<std::int16_t> samples(block);
  std::deque<Event> pending;  // changes not yet handed to the synthesiser, in machine time
  bool toneEnds = false;      // the last tone ends at toneEnd unless a change comes before
  std::int64_t toneEnd = 0;

  // The device starts with its buffer full of silence (a device starts once its buffer is
  // full), so that the first blocks of sound meet the same delay as all later ones.
  std::int64_t written = buffer;
  {
    const std::vector<std::int16_t> silence(std::size_t(buffer), 0);
    if (!sink_->write(silence.data(), silence.size())) return sink_->finish();
  }
  SoundClock clock(nominalLatencyNs, marginNs, monotonicNs());

  auto feed = [&](std::int64_t at, std::uint16_t divisor) {
    synth.apply({clock.place(at, synth.horizon(0)), divisor});
  };

  while (!stopping_.load(std::memory_order_acquire)) {
    // Paced by the monotonic clock: wake when the device is down to its fill target.
    sleepUntilNs(clock.heardAt(written - fillTarget));
    const Nanoseconds now = monotonicNs();
    const long queued = sink_->queued();
    const long underruns = sink_->underruns();
    underruns_.store(underruns, std::memory_order_relaxed);
    clock.observeDevice(now, written, queued, underruns);

    Event e;
    while (queue_.pop(e)) {
      if (e.kind == Event::sync)
        clock.sync(e.at, e.monotonicNs);
      else
        pending.push_back(e);
    }
    // Until the mapping is set there is no saying when the changes happen; keep only the latest.
    while (!clock.anchored() && pending.size() > 1024) pending.pop_front();

    std::optional<std::int64_t> nextChange;
    if (!pending.empty()) nextChange = std::int64_t(pending.front().at);
    if (toneEnds) nextChange = std::min(nextChange.value_or(toneEnd), toneEnd);
    clock.settle(now, written, synth.time(), synth.quiet(), nextChange);

    if (clock.anchored()) {
      // A late change moves the mapping, and with it the horizon.
      auto horizon = [&] { return clock.machineTime(synth.horizon(block)); };
      while (!pending.empty() && std::int64_t(pending.front().at) < horizon()) {
        const Event& c = pending.front();
        if (toneEnds && std::int64_t(c.at) > toneEnd) feed(toneEnd, 0);
        feed(std::int64_t(c.at), c.divisor);
        toneEnds = c.divisor != 0;
        toneEnd = std::int64_t(c.until);
        pending.pop_front();
      }
      if (toneEnds && toneEnd < horizon()) {
        feed(toneEnd, 0);
        toneEnds = false;
      }
      const double ms = double(clock.latency(written, synth.time())) / 1e6;
      atomicAdd(latencySumMs_, ms);
      latencyCount_.fetch_add(1, std::memory_order_relaxed);
      atomicMax(latencyMaxMs_, ms);
    }
    jumps_.store(clock.jumps(), std::memory_order_relaxed);

    synth.render(samples.data(), block);
    if (!sink_->write(samples.data(), block)) break;
    written += std::int64_t(block);
    clock.rendered(std::int64_t(block), synth.quiet());
    written_.store(std::uint64_t(written), std::memory_order_relaxed);
  }

  // Fade out whatever still sounds, so that the end does not click, and let the device play it.
  synth.apply({synth.time(), 0});
  for (int k = 0; k < 2; ++k) {
    synth.render(samples.data(), block);
    if (!sink_->write(samples.data(), block)) break;
  }
  sink_->finish();
}

}  // namespace kalbosh
