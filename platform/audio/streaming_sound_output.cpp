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

// Machine times, sample counts and monotonic times run to days: the products need more than 64 bits.
std::int64_t cyclesToNs(std::int64_t cycles) {
  return std::int64_t(__int128(cycles) * 1000000000 / std::int64_t(kPitHz));
}
std::int64_t nsToCycles(std::int64_t ns) {
  return std::int64_t(__int128(ns) * std::int64_t(kPitHz) / 1000000000);
}
std::int64_t samplesToNs(std::int64_t samples) {
  return std::int64_t(__int128(samples) * 1000000000 / std::int64_t(kSampleRate));
}

// The least (or greatest) of the last N values.
template <std::size_t N>
class RecentExtreme {
 public:
  explicit RecentExtreme(bool least) : least_(least) {}
  void add(std::int64_t v) { values_[count_++ % N] = v; }
  void clear() { count_ = 0; }
  bool any() const { return count_ > 0; }
  std::int64_t value() const {
    const std::size_t n = std::min(count_, N);
    std::int64_t best = values_[0];
    for (std::size_t i = 1; i < n; ++i)
      best = least_ ? std::min(best, values_[i]) : std::max(best, values_[i]);
    return best;
  }

 private:
  bool least_;
  std::array<std::int64_t, N> values_{};
  std::size_t count_ = 0;
};

// How late the game's thread may make its changes (it wakes late from its sleeps, more so on a
// busy machine) and still have them sound at their time. Part of the latency.
constexpr std::int64_t kArrivalSlackNs = 8000000;
// The mapping of machine time to the device is moved only while nothing sounds, and only when
// it is off by more than this.
constexpr std::int64_t kQuietSlackCycles = kPitHz * 2 / 1000;
// ... and only in a silence that has lasted this long (or the one before the first sound): the
// short silences between tones, the rests among them, carry the rhythm.
constexpr std::int64_t kCatchUpSilenceSamples = std::int64_t(kSampleRate) / 2;
// A change that comes later than this for its time moves the mapping, so that the tone it starts
// keeps its length and the ones after it their rhythm; a little lateness is only rounded away.
constexpr std::int64_t kLateSlackCycles = kPitHz / 10000;
// A device that reports no position (a null device, a file) is taken to play from the moment
// the stream starts, at exactly 48 kHz by the monotonic clock, whatever rendering costs; only a
// thread held up for longer than this finds it run dry and started afresh.
constexpr std::int64_t kVirtualRunDryNs = 250000000;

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
  const std::int64_t marginNs = samplesToNs(std::int64_t(block) + kStepTaps) + kArrivalSlackNs;
  const std::int64_t nominalLatencyNs = samplesToNs(fillTarget) + marginNs;

  SpeakerSynth synth;
  std::vector<std::int16_t> samples(block);
  std::deque<Event> pending;  // changes not yet handed to the synthesiser, in machine time
  // Where machine time 0 lies on the monotonic clock. Each sync says so a little late (the host
  // wakes late from its sleeps), so the earliest of the recent ones is the best guess.
  RecentExtreme<32> originNs(true);
  // Where sample 0 of the stream is heard on the monotonic clock, for devices that report their
  // delay: the earliest of the recent readings (a device's position moves in steps, late).
  RecentExtreme<64> deviceStartNs(true);
  RecentExtreme<64> aheadMost(false);  // how far ahead of its sound a block was rendered, the most of late
  bool reports = false;                // the device tells its delay
  long underruns = 0;
  bool anchored = false;
  std::int64_t offset = 0;  // machine time = synthesiser time + offset
  bool toneEnds = false;    // the last tone ends at toneEnd unless a change comes before
  std::int64_t toneEnd = 0;
  std::int64_t silentFor = kCatchUpSilenceSamples;  // samples rendered since the last sound

  // The device starts with its buffer full of silence (a device starts once its buffer is
  // full), so that the first blocks of sound meet the same delay as all later ones.
  std::int64_t written = buffer;
  {
    const std::vector<std::int16_t> silence(std::size_t(buffer), 0);
    if (!sink_->write(silence.data(), silence.size())) return sink_->finish();
  }
  std::int64_t virtualStartNs = monotonicNow();
  auto startNs = [&] { return reports ? deviceStartNs.value() : virtualStartNs; };

  // A change at machine time `at`. One that comes too late for it moves the mapping: the sound
  // before it lasts longer (it was not known to end), the one it starts keeps its length.
  auto feed = [&](std::int64_t at, std::uint16_t divisor) {
    const std::int64_t earliest = std::int64_t(synth.horizon(0)) + offset;
    if (at < earliest - kLateSlackCycles) {
      offset -= earliest - at;
      jumps_.fetch_add(1, std::memory_order_relaxed);
    }
    synth.apply({Cycles(std::max<std::int64_t>(0, at - offset)), divisor});
  };

  while (!stopping_.load(std::memory_order_acquire)) {
    // Paced by the monotonic clock: wake when the device is down to its fill target.
    sleepUntil(startNs() + samplesToNs(written - fillTarget));
    const std::int64_t now = monotonicNow();
    const long reported = sink_->queued();
    if (sink_->underruns() != underruns) {  // the device ran dry and started afresh
      underruns = sink_->underruns();
      underruns_.store(underruns, std::memory_order_relaxed);
      deviceStartNs.clear();
    }
    if (reported > 0) {
      if (!reports) deviceStartNs.clear();
      reports = true;
      deviceStartNs.add(now + samplesToNs(reported) - samplesToNs(written));
    } else if (reports && !deviceStartNs.any()) {
      deviceStartNs.add(now - samplesToNs(written));
    }
    if (!reports && now - (virtualStartNs + samplesToNs(written)) > kVirtualRunDryNs)
      virtualStartNs = now - samplesToNs(written);

    Event e;
    while (queue_.pop(e)) {
      if (e.kind == Event::sync)
        originNs.add(e.monotonicNs - cyclesToNs(std::int64_t(e.at)));
      else
        pending.push_back(e);
    }
    // Until the mapping is set there is no saying when the changes happen; keep only the latest.
    while (!anchored && pending.size() > 1024) pending.pop_front();

    // When the next sample rendered will be heard.
    const std::int64_t heardNs = startNs() + samplesToNs(written);
    aheadMost.add(heardNs - now);
    const std::int64_t latencyNs = std::max(nominalLatencyNs, aheadMost.value() + marginNs);

    // The mapping is set once the device runs (it started with the buffer of silence), and
    // moved only in a long silence: a move while a tone sounds would stretch or
    // cut it, and one in a short silence would break the rhythm.
    if (originNs.any()) {
      const std::int64_t desired = nsToCycles(heardNs - latencyNs - originNs.value());
      const std::int64_t current = std::int64_t(synth.time()) + offset;
      if (!anchored) {
        offset = desired - std::int64_t(synth.time());
        anchored = true;
      } else if (synth.quiet() && silentFor >= kCatchUpSilenceSamples &&
                 std::abs(current - desired) > kQuietSlackCycles) {
        // Skip silence, but not past the next change, which would then come late.
        std::int64_t target = desired;
        if (target > current) {
          if (!pending.empty()) target = std::min<std::int64_t>(target, std::int64_t(pending.front().at));
          if (toneEnds) target = std::min(target, toneEnd);
          target = std::max(target, current);
        }
        if (target != current) {
          offset += target - current;
          jumps_.fetch_add(1, std::memory_order_relaxed);
        }
      }
    }

    if (anchored) {
      // A late change moves the mapping, and with it the horizon.
      auto horizon = [&] { return std::int64_t(synth.horizon(block)) + offset; };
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
      const double ms =
          double(heardNs - (originNs.value() + cyclesToNs(std::int64_t(synth.time()) + offset))) / 1e6;
      atomicAdd(latencySumMs_, ms);
      latencyCount_.fetch_add(1, std::memory_order_relaxed);
      atomicMax(latencyMaxMs_, ms);
    }

    synth.render(samples.data(), block);
    if (!sink_->write(samples.data(), block)) break;
    written += std::int64_t(block);
    silentFor = synth.quiet() ? silentFor + std::int64_t(block) : 0;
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
