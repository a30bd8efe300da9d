#include "platform/audio/streaming_sound_output.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <vector>

#include "platform/audio/band_limited_step.h"
#include "platform/audio/speaker_synth.h"

namespace kalbosh {
namespace {

std::int64_t monotonicNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepUntil(std::int64_t ns) {
  const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// Machine times and monotonic times run to days: the products need more than 64 bits.
std::int64_t cyclesToNs(std::int64_t cycles) { return std::int64_t(__int128(cycles) * 1000000000 / std::int64_t(kPitHz)); }
std::int64_t nsToCycles(std::int64_t ns) { return std::int64_t(__int128(ns) * std::int64_t(kPitHz) / 1000000000); }
std::int64_t samplesToNs(std::int64_t samples) { return samples * 1000000000 / std::int64_t(kSampleRate); }
std::int64_t nsToSamples(std::int64_t ns) { return std::int64_t(__int128(ns) * std::int64_t(kSampleRate) / 1000000000); }

// The least (or greatest) of the last N values.
template <std::size_t N>
class RecentExtreme {
 public:
  explicit RecentExtreme(bool least) : least_(least) {}
  void add(std::int64_t v) {
    values_[count_++ % N] = v;
  }
  bool any() const { return count_ > 0; }
  std::int64_t value() const {
    const std::size_t n = std::min(count_, N);
    std::int64_t best = values_[0];
    for (std::size_t i = 1; i < n; ++i) best = least_ ? std::min(best, values_[i]) : std::max(best, values_[i]);
    return best;
  }

 private:
  bool least_;
  std::array<std::int64_t, N> values_{};
  std::size_t count_ = 0;
};

// The mapping of machine time to the device moves only when it is off by more than this: by
// little while nothing sounds, so that it stays close, and only by much while a tone sounds,
// where a move would be heard.
constexpr std::int64_t kQuietSlackCycles = kPitHz * 2 / 1000;
constexpr std::int64_t kSoundingSlackCycles = kPitHz * 15 / 1000;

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
  const std::size_t block = std::clamp<std::size_t>(sink_->blockSamples() ? sink_->blockSamples() : 240, 64, 1024);
  const auto buffer = static_cast<std::int64_t>(std::max(sink_->bufferSamples(), 2 * block));
  // Machine time is heard this long after it happens. The changes for a block must all have
  // arrived when it is rendered, including those just after it, which shape its last samples;
  // the rest is the device's buffer.
  const std::int64_t marginNs = samplesToNs(std::int64_t(block) + kStepTaps) + 1500000;
  const std::int64_t nominalLatencyNs = samplesToNs(buffer - std::int64_t(block)) + marginNs;

  SpeakerSynth synth;
  std::vector<std::int16_t> samples(block);
  std::deque<Event> pending;  // changes not yet handed to the synthesiser, in machine time
  // Where machine time 0 lies on the monotonic clock. Each sync says so a little late (the host
  // wakes late from its sleeps), so the earliest of the recent ones is the best guess.
  RecentExtreme<32> originNs(true);
  RecentExtreme<64> queuedMost(false);  // samples in the device, the most of late
  bool anchored = false;
  std::int64_t offset = 0;  // machine time = synthesiser time + offset
  bool toneEnds = false;    // the last tone ends at toneEnd unless a change comes before
  std::int64_t toneEnd = 0;

  // The device starts with its buffer full of silence, so that the first blocks of sound meet
  // the same delay as all later ones.
  std::int64_t written = 0;
  {
    const std::vector<std::int16_t> silence(std::size_t(buffer) - block, 0);
    if (!sink_->write(silence.data(), silence.size())) return sink_->finish();
    written = std::int64_t(silence.size());
  }
  // Devices that do not block (a null device, a file) are paced here as if they played.
  std::int64_t paceNs = monotonicNow(), paceWritten = 0;
  auto virtualFill = [&](std::int64_t at) { return written - paceWritten - nsToSamples(at - paceNs); };

  auto feed = [&](std::int64_t machineAt, std::uint16_t divisor) {
    synth.apply({Cycles(std::max<std::int64_t>(0, machineAt - offset)), divisor});
  };

  while (!stopping_.load(std::memory_order_acquire)) {
    Event e;
    while (queue_.pop(e)) {
      if (e.kind == Event::sync)
        originNs.add(e.monotonicNs - cyclesToNs(std::int64_t(e.at)));
      else
        pending.push_back(e);
    }
    // Without a sync there is no saying when the changes happen; keep only the latest.
    while (!originNs.any() && pending.size() > 1024) pending.pop_front();

    // When the next sample rendered will be heard.
    const std::int64_t now = monotonicNow();
    if (virtualFill(now) < 0) {  // the pacing fell behind: start afresh, as a device would
      paceNs = now;
      paceWritten = written;
    }
    const long reported = sink_->queued();
    const std::int64_t queued = reported > 0 ? reported : virtualFill(now);
    const std::int64_t heardNs = now + samplesToNs(queued);
    queuedMost.add(queued);
    const std::int64_t latencyNs = std::max(nominalLatencyNs, samplesToNs(queuedMost.value()) + marginNs);

    if (originNs.any()) {
      const std::int64_t desired = nsToCycles(heardNs - latencyNs - originNs.value());
      const std::int64_t error = std::int64_t(synth.time()) + offset - desired;
      if (!anchored) {
        offset = desired - std::int64_t(synth.time());
        anchored = true;
      } else if (std::abs(error) > (synth.quiet() && !toneEnds ? kQuietSlackCycles : kSoundingSlackCycles)) {
        offset -= error;
        jumps_.fetch_add(1, std::memory_order_relaxed);
      }
    }

    if (anchored) {
      const std::int64_t horizon = std::int64_t(synth.horizon(block)) + offset;
      while (!pending.empty() && std::int64_t(pending.front().at) < horizon) {
        const Event& c = pending.front();
        if (toneEnds && std::int64_t(c.at) > toneEnd) feed(toneEnd, 0);
        feed(std::int64_t(c.at), c.divisor);
        toneEnds = c.divisor != 0;
        toneEnd = std::int64_t(c.until);
        pending.pop_front();
      }
      if (toneEnds && toneEnd < horizon) {
        feed(toneEnd, 0);
        toneEnds = false;
      }
      const double ms = double(heardNs - (originNs.value() + cyclesToNs(std::int64_t(synth.time()) + offset))) / 1e6;
      atomicAdd(latencySumMs_, ms);
      latencyCount_.fetch_add(1, std::memory_order_relaxed);
      atomicMax(latencyMaxMs_, ms);
    }

    synth.render(samples.data(), block);
    const std::int64_t before = monotonicNow();
    if (!sink_->write(samples.data(), block)) break;
    const std::int64_t after = monotonicNow();
    written += std::int64_t(block);
    written_.store(std::uint64_t(written), std::memory_order_relaxed);
    underruns_.store(sink_->underruns(), std::memory_order_relaxed);

    if (after - before > samplesToNs(std::int64_t(block)) / 2) {
      // The device made us wait: its buffer is full, and it keeps the pace itself.
      paceNs = after;
      paceWritten = written - buffer;
    } else if (virtualFill(after) > buffer - std::int64_t(block)) {
      sleepUntil(paceNs + samplesToNs(written - paceWritten - (buffer - std::int64_t(block))));
    }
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
