#include "platform/audio/streaming_sound_output.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/band_limited_step.h"
#include "platform/audio/pending_changes.h"
#include "platform/audio/sound_clock.h"
#include "platform/audio/speaker_synth.h"
#include "platform/audio/spsc_queue.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

// How late the game's thread may make its changes (it wakes late from its sleeps, more so on a
// busy machine) and still have them sound at their time. Part of the latency.
constexpr Nanoseconds kArrivalSlackNs = 8000000;

constexpr Nanoseconds kNoDeadline = INT64_MAX;

// The device's buffer rides out what a busy machine holds up a thread of ordinary priority; where
// the system allows it (a real-time limit, or privilege) the thread is also woken ahead of
// ordinary work, as sound servers' own threads are, and so are the sound library's threads it
// starts as it opens the device, which take its scheduling. Elsewhere it stays as it was.
void askForPromptWakeUps() {
  sched_param param{};
  param.sched_priority = std::min(sched_get_priority_max(SCHED_RR), 10);
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
  param.sched_priority = 1;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}
// After this much silence the device is stopped and the thread sleeps until the next change: long
// enough that the rests of a tune keep the device running, short enough that a waiting screen
// costs no wake-ups.
constexpr std::int64_t kPauseAfterFrames = std::int64_t(kSampleRate);
// Before anything has sounded the device is paused sooner: after a warm-up of a fifth of a second
// from its start, in which a device that plays at once is fed silence and the clock learns it
// (some 40 blocks), so that a first tone soon after the open sounds as every later one does; a
// tone after the pause starts the device afresh as it does between every two rows. Half a second
// of silence cost a sound server's simple API some 300 wake-ups (a request for each 5 ms block).
// Not a tenth: a tone asked just as the device is paused waits for its drain (some 40 ms late
// through the simple API), and the program's first tone may come about a tenth of a second after
// the open. It is reckoned by the clock, not by the samples written: a fresh PulseAudio stream may
// take nothing for a second or two (the server's first start), its first write held meanwhile.
// Such a device is paused as soon as that write returns, the server started, and the thread
// sleeps: its slow start is taken in silence.
constexpr Nanoseconds kWarmUpNs = 200'000'000;
// The game syncs at every frame it paces; syncs alone wake a sleeping thread only when this many
// wait, so that the queue never fills.
constexpr std::size_t kSyncsBeforeWake = 4096;
// At the end what was asked for is played out, up to this much.
constexpr std::int64_t kMostFramesAtEnd = std::int64_t(kSampleRate);
const char* const kLateDescription = "none (silent): the sound device did not open in time";
// How long the close waits beyond the end of what is to be played before it leaves a device
// that takes nothing more to its thread.
constexpr Nanoseconds kCloseGraceNs = 1'000'000'000;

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

std::chrono::steady_clock::time_point steadyAt(Nanoseconds ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

struct StreamingSoundOutput::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  enum { opening, open, closed } state = opening;  // closed: did not open, or not in time
  bool givenUp = false;                            // the open deadline passed, or the output is gone
  bool finished = false;                           // the thread is done with the device
  Nanoseconds deadline = 0;
  std::string description;

  std::atomic<bool> deaf{false};       // nothing will ever take the events
  std::atomic<bool> stopAsked{false};  // the output is closing: play out what was asked for
  std::atomic<bool> abandoned{false};  // the close gave up on the thread
  std::atomic<Nanoseconds> tookNs{0};  // when the device last took samples
  SpscQueue<Event, 8192> queue;
  // Set by the thread before it sleeps; cleared (with a futex wake) by whoever wakes it.
  std::atomic<int> asleep{0};
  std::atomic<long> droppedEvents{0}, underrunCount{0}, jumpCount{0}, pauseCount{0}, sleepCount{0};
  std::atomic<std::uint64_t> samplesWritten{0};
  std::atomic<double> latencySumMs{0}, latencyMaxMs{0};
  std::atomic<long> latencyCount{0};

  void wake() {
    asleep.store(0);
    asleep.notify_one();
  }
  // Blocks until a change comes or the output stops.
  // Counted as it begins: whoever sees the count knows what the thread did before it.
  void sleep() {
    sleepCount.fetch_add(1);
    asleep.store(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (queue.size() == 0 && !stopAsked.load()) asleep.wait(1);
    asleep.store(0);
  }
  void run(std::unique_ptr<PcmSink> sink);
  class Stream;
};

StreamingSoundOutput::StreamingSoundOutput(std::unique_ptr<PcmSink> sink) {
  auto given = std::make_shared<std::unique_ptr<PcmSink>>(std::move(sink));
  start([given](std::string&) { return std::move(*given); }, kNoDeadline);
}

StreamingSoundOutput::StreamingSoundOutput(SinkOpener open, Nanoseconds openDeadline) {
  start(std::move(open), openDeadline);
}

void StreamingSoundOutput::start(SinkOpener open, Nanoseconds openDeadline) {
  // Built now, before the caller starts its clock, rather than at the first edge: on a slow
  // machine building it held the thread up for tens of milliseconds as the first tone began.
  bandLimitedStepTable();
  shared_ = std::make_shared<Shared>();
  shared_->deadline = openDeadline;
  thread_ = std::thread([shared = shared_, open = std::move(open)] {
    askForPromptWakeUps();
    std::string error;
    std::unique_ptr<PcmSink> sink = open(error);
    bool inTime = false;
    {
      const std::lock_guard lock(shared->mutex);
      inTime = sink && !shared->givenUp && monotonicNs() <= shared->deadline;
      shared->state = inTime ? Shared::open : Shared::closed;
      if (inTime)
        shared->description = sink->description();
      else if (!sink)
        shared->description = error;
      else
        shared->description = kLateDescription;
      if (!inTime) shared->deaf.store(true);
    }
    shared->changed.notify_all();
    if (inTime) shared->run(std::move(sink));
    sink.reset();  // a device that opened too late is closed here
    {
      const std::lock_guard lock(shared->mutex);
      shared->finished = true;
    }
    shared->changed.notify_all();
  });
}

Nanoseconds StreamingSoundOutput::closeDeadline(Nanoseconds now) const {
  Nanoseconds ahead = 0;  // the rest of the last tone, as far as the thread plays it out
  if (synced_ && toneEnd_ > syncedAt_) {
    const Nanoseconds end = syncedNs_ + cyclesToNs(std::int64_t(toneEnd_ - syncedAt_));
    ahead = std::clamp<Nanoseconds>(end - now, 0, framesNs(kMostFramesAtEnd));
  }
  return now + ahead + kCloseGraceNs;
}

StreamingSoundOutput::~StreamingSoundOutput() {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  // A device given ready is open as soon as the thread runs; one still opening has until its
  // deadline, and what was asked for meanwhile is played once it opens. One that never returns
  // from its open closes itself if it ever does.
  if (!awaitOpen(lock)) {
    thread_.detach();
    return;
  }
  shared.stopAsked.store(true);
  shared.wake();
  // A device that takes nothing more (a sound server stopped, a file nobody reads) would hold
  // the program for ever. One that still takes samples plays out what is left (a second at
  // most, later than machine time where the stream lags); past the deadline, and a while after
  // the device last took anything, the thread is left behind, holding all it uses.
  const Nanoseconds closedAt = monotonicNs();
  const Nanoseconds earliest = closeDeadline(closedAt);
  const Nanoseconds latest = closedAt + framesNs(kMostFramesAtEnd) + 2 * kCloseGraceNs;
  auto giveUpAt = [&] { return std::min(latest, std::max(earliest, shared.tookNs.load() + kCloseGraceNs)); };
  auto finished = [&] { return shared.finished; };
  while (!shared.changed.wait_until(lock, steadyAt(giveUpAt()), finished)) {
    if (monotonicNs() < giveUpAt()) continue;  // the device took samples meanwhile
    shared.abandoned.store(true);
    thread_.detach();
    return;
  }
  lock.unlock();
  thread_.join();
}

std::string StreamingSoundOutput::description() const {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  if (!awaitOpen(lock)) shared.description = kLateDescription;
  return shared.description;
}

bool StreamingSoundOutput::awaitOpen(std::unique_lock<std::mutex>& lock) const {
  Shared& shared = *shared_;
  auto decided = [&] { return shared.state != Shared::opening || shared.givenUp; };
  if (shared.deadline == kNoDeadline)
    shared.changed.wait(lock, decided);
  else
    shared.changed.wait_until(lock, steadyAt(shared.deadline), decided);
  if (shared.state != Shared::opening) return true;
  shared.givenUp = true;
  shared.deaf.store(true);
  return false;
}

void StreamingSoundOutput::push(const Event& event) {
  Shared& shared = *shared_;
  // Kept while the device opens; dropped once it is clear that it never will.
  if (shared.deaf.load(std::memory_order_acquire)) return;
  if (!shared.queue.push(event)) {
    shared.droppedEvents.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Pairs with the fence in sleep(): either the thread sees this event or this sees it asleep.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (shared.asleep.load() && (event.kind == Event::change || shared.queue.size() >= kSyncsBeforeWake))
    shared.wake();
}

void StreamingSoundOutput::toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) {
  const Cycles until = at + Cycles(length) * kPlayerTickCycles;
  toneEnd_ = until;
  push({Event::change, divisor, at, until, 0});
}

void StreamingSoundOutput::stopped(Cycles at, bool) {
  toneEnd_ = std::min(toneEnd_, at);
  push({Event::change, 0, at, at, 0});
}

void StreamingSoundOutput::syncClock(Cycles now, std::int64_t monotonicNs) {
  syncedAt_ = now;
  syncedNs_ = monotonicNs;
  synced_ = true;
  push({Event::sync, 0, now, 0, monotonicNs});
}

SoundOutputStats StreamingSoundOutput::stats() const {
  const Shared& shared = *shared_;
  SoundOutputStats s;
  s.underruns = shared.underrunCount.load();
  s.droppedEvents = shared.droppedEvents.load();
  s.clockJumps = shared.jumpCount.load();
  s.pauses = shared.pauseCount.load();
  s.sleeps = shared.sleepCount.load();
  s.samplesWritten = shared.samplesWritten.load();
  const long n = shared.latencyCount.load();
  s.latencyMeanMs = n ? shared.latencySumMs.load() / double(n) : 0;
  s.latencyMaxMs = shared.latencyMaxMs.load();
  return s;
}

// The thread's work on an open device: blocks rendered just ahead of what the device plays, and
// the device at rest, the thread asleep, after its warm-up until the first sound and after a
// second of silence.
class StreamingSoundOutput::Shared::Stream {
 public:
  Stream(Shared& shared, PcmSink& sink);
  // Plays what is asked for until the output closes or the device is gone.
  void play();

 private:
  enum class Wrote { block, deviceGone, outputGone };
  enum class Ended { playedOut, deviceGone, outputGone };
  enum class Rested { resumed, closing, deviceGone };
  Ended playUntilTheEnd();
  Rested restThroughSilence();
  void takeEvents();
  void noticeClose();
  bool playedOut() const;
  bool silentLongEnough() const;
  bool restUntilAChange();
  bool startAfresh();
  Wrote playBlock();
  void measureLatency();
  void fadeOut();

  Shared& shared_;
  PcmSink& sink_;
  const std::size_t block_;
  const std::int64_t buffer_;
  // A block is rendered when the device holds this much, so that the write does not wait.
  const std::int64_t fillTarget_;
  // Machine time is heard this long after it happens: the device's fill, the block being
  // rendered, the samples before an edge that it shapes, and the changes' slack.
  const Nanoseconds marginNs_;
  SpeakerSynth synth_;
  std::vector<std::int16_t> samples_;
  const std::vector<std::int16_t> silence_;
  PendingChanges pending_;
  SoundClock clock_;
  std::int64_t written_ = 0;
  std::int64_t quietFrames_ = 0;  // rendered since something last sounded
  std::int64_t framesAtEnd_ = 0;  // rendered since the output was asked to stop
  Nanoseconds startedNs_ = 0;     // when the device last started afresh
  bool closing_ = false;
  bool sounded_ = false;  // something has sounded since the open
};

namespace {

std::size_t blockOf(const PcmSink& sink) {
  return std::clamp<std::size_t>(sink.blockSamples() ? sink.blockSamples() : 240, 64, 1024);
}

}  // namespace

StreamingSoundOutput::Shared::Stream::Stream(Shared& shared, PcmSink& sink)
    : shared_(shared),
      sink_(sink),
      block_(blockOf(sink)),
      buffer_(static_cast<std::int64_t>(std::max(sink.bufferSamples(), 2 * block_))),
      fillTarget_(buffer_ - std::int64_t(block_)),
      marginNs_(framesNs(std::int64_t(block_) + kStepTaps) + kArrivalSlackNs),
      samples_(block_),
      silence_(std::size_t(buffer_), 0),
      clock_(framesNs(fillTarget_) + marginNs_, marginNs_, monotonicNs()) {}

void StreamingSoundOutput::Shared::run(std::unique_ptr<PcmSink> sink) { Stream(*this, *sink).play(); }

void StreamingSoundOutput::Shared::Stream::play() {
  const Ended ended = startAfresh() ? playUntilTheEnd() : Ended::deviceGone;
  if (ended == Ended::outputGone) return;  // the program may be ending
  if (shared_.abandoned.load()) return;
  fadeOut();
  sink_.finish();
}

// Block after block, the device at rest through each long silence, until the output closes and
// has played out, the device is gone, or the output is.
StreamingSoundOutput::Shared::Stream::Ended StreamingSoundOutput::Shared::Stream::playUntilTheEnd() {
  for (;;) {
    noticeClose();
    if (closing_ && playedOut()) return Ended::playedOut;
    if (!closing_ && silentLongEnough()) {
      const Rested rested = restThroughSilence();
      if (rested == Rested::closing) continue;  // played out by now
      if (rested == Rested::deviceGone) return Ended::deviceGone;
    }
    const Wrote wrote = playBlock();
    if (wrote == Wrote::outputGone) return Ended::outputGone;
    if (wrote == Wrote::deviceGone) return Ended::deviceGone;
  }
}

// The device paused and the thread asleep until a change comes; then the device starts afresh.
StreamingSoundOutput::Shared::Stream::Rested StreamingSoundOutput::Shared::Stream::restThroughSilence() {
  sink_.pause();
  shared_.pauseCount.fetch_add(1, std::memory_order_relaxed);
  if (!restUntilAChange()) return Rested::closing;
  return startAfresh() ? Rested::resumed : Rested::deviceGone;
}

void StreamingSoundOutput::Shared::Stream::takeEvents() {
  Event e;
  while (shared_.queue.pop(e)) {
    if (e.kind == Event::sync)
      clock_.sync(e.at, e.monotonicNs);
    else
      pending_.add(e.at, e.divisor, e.until);
  }
  // Until the mapping is set there is no saying when the changes happen; keep only the latest.
  if (!clock_.anchored()) pending_.keepLatest(1024);
}

// Once the output closes, all that was asked for before the end is in the queue.
void StreamingSoundOutput::Shared::Stream::noticeClose() {
  if (closing_ || !shared_.stopAsked.load(std::memory_order_acquire)) return;
  closing_ = true;
  takeEvents();
}

// Closing: what was asked for has sounded, or cannot be placed, or has had its most.
bool StreamingSoundOutput::Shared::Stream::playedOut() const {
  const bool idle = pending_.empty() && synth_.quiet();
  return idle || !clock_.synced() || framesAtEnd_ >= kMostFramesAtEnd;
}

bool StreamingSoundOutput::Shared::Stream::silentLongEnough() const {
  if (!pending_.empty() || !synth_.quiet()) return false;
  return sounded_ ? quietFrames_ >= kPauseAfterFrames : monotonicNs() - startedNs_ >= kWarmUpNs;
}

// Sleeps until a change comes: true, or the output closes first: false.
bool StreamingSoundOutput::Shared::Stream::restUntilAChange() {
  do {
    shared_.sleep();
    takeEvents();
  } while (pending_.empty() && !shared_.stopAsked.load());
  return !pending_.empty();
}

// The device starts with its buffer full of silence (a device starts once its buffer is full),
// so that the first blocks of sound meet the same delay as all later ones; what the clock knew
// of its position is stale.
bool StreamingSoundOutput::Shared::Stream::startAfresh() {
  startedNs_ = monotonicNs();
  clock_.restarted(startedNs_, written_);
  if (!sink_.write(silence_.data(), silence_.size())) return false;
  written_ += buffer_;
  quietFrames_ = 0;
  return true;
}

// One block, paced by the monotonic clock: written when the device is down to its fill target.
StreamingSoundOutput::Shared::Stream::Wrote StreamingSoundOutput::Shared::Stream::playBlock() {
  sleepUntilNs(clock_.heardAt(written_ - fillTarget_));
  const Nanoseconds now = monotonicNs();
  const long queued = sink_.queued();
  const long deviceUnderruns = sink_.underruns();
  shared_.underrunCount.store(deviceUnderruns, std::memory_order_relaxed);
  clock_.observeDevice(now, written_, queued, deviceUnderruns);
  takeEvents();
  clock_.settle(now, written_, synth_.time(), synth_.quiet(), pending_.nextChange());
  if (clock_.anchored()) {
    pending_.handOver(synth_, clock_, block_);
    measureLatency();
  }
  shared_.jumpCount.store(clock_.jumps(), std::memory_order_relaxed);

  synth_.render(samples_.data(), block_);
  const bool took = sink_.write(samples_.data(), block_);
  if (shared_.abandoned.load()) return Wrote::outputGone;
  if (!took) return Wrote::deviceGone;
  shared_.tookNs.store(monotonicNs(), std::memory_order_relaxed);
  written_ += std::int64_t(block_);
  clock_.rendered(std::int64_t(block_), synth_.quiet());
  shared_.samplesWritten.store(std::uint64_t(written_), std::memory_order_relaxed);
  quietFrames_ = synth_.quiet() ? quietFrames_ + std::int64_t(block_) : 0;
  sounded_ = sounded_ || !synth_.quiet();
  if (closing_) framesAtEnd_ += std::int64_t(block_);
  return Wrote::block;
}

void StreamingSoundOutput::Shared::Stream::measureLatency() {
  const double ms = double(clock_.latency(written_, synth_.time())) / 1e6;
  atomicAdd(shared_.latencySumMs, ms);
  shared_.latencyCount.fetch_add(1, std::memory_order_relaxed);
  atomicMax(shared_.latencyMaxMs, ms);
}

// Whatever still sounds at the end (cut short, or never placed) fades, so that the end does not
// click.
void StreamingSoundOutput::Shared::Stream::fadeOut() {
  if (synth_.quiet()) return;
  synth_.apply({synth_.time(), 0});
  for (int k = 0; k < 2; ++k) {
    synth_.render(samples_.data(), block_);
    if (!sink_.write(samples_.data(), block_)) break;
  }
}

}  // namespace kalbosh
