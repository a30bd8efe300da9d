#include "hosts/web/web_sound.h"

#include <algorithm>
#include <optional>

#include "hosts/web/page_bridge.h"
#include "platform/audio/band_limited_step.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {

namespace {
Nanoseconds msNs(double ms) { return Nanoseconds(ms * 1e6); }
// The audio renders 128 frames at a time; a stream that ends within one runs dry.
constexpr std::int64_t kQuantumFrames = 128;
// The margin the mapping keeps beyond the lead: the samples an edge shapes before it, and how
// late the program may wake from a sleep.
const Nanoseconds kMarginNs = framesNs(kStepTaps + kQuantumFrames) + msNs(kWebFeedMs);
// What is left to play when a feed cannot wait for the program's next sleep: more than its work
// between two sleeps takes, far less than a busy machine holds a page up (tens of milliseconds).
constexpr std::int64_t kLowFrames = std::int64_t(kSampleRate) / 100;
// Machine time pulls the stream along only this long after the last sound.
constexpr std::int64_t kBusyAfterFrames = std::int64_t(kSampleRate) / 2;
}  // namespace

WebSound::WebSound(std::optional<Cycles> firstToneAt)
    : clock_(framesNs(kWebLeadFrames) + kMarginNs, kMarginNs, msNs(pageNowMs())), firstToneAt_(firstToneAt) {}

void WebSound::change(Cycles at, std::uint16_t divisor, Cycles until) {
  if (firstToneAt_ && pageAudioFrame() >= 0) {
    clock_.alignTo(std::int64_t(kPitHz / 2), std::int64_t(at) - std::int64_t(*firstToneAt_));
    firstToneAt_.reset();
  }
  pending_.add(at, divisor, until);
  quietFor_ = 0;
  feed();
}

void WebSound::sync(Cycles machine, double realMs) { clock_.sync(machine, msNs(realMs)); }

bool WebSound::busy() const {
  return running_ && (!synth_.quiet() || !pending_.empty() || quietFor_ < kBusyAfterFrames);
}

bool WebSound::runningLow() const {
  const std::int64_t frame = pageAudioFrame();
  return running_ && frame >= 0 && base_ + written_ - frame < kLowFrames;
}

void WebSound::restart(std::int64_t audioFrame) {
  base_ = audioFrame + kWebLeadFrames - written_;
  ++restarts_;
}

void WebSound::feed() {
  const std::int64_t frame = pageAudioFrame();
  if (frame < 0) {
    // Not playing: what would sound now is lost, as on a speaker that is switched off.
    if (running_ && !synth_.quiet()) synth_.apply({synth_.horizon(0), 0});
    running_ = false;
    pending_.clear();
    return;
  }
  // The step table is worked out here, when the sound first starts (a key has been pressed, the
  // title is up), so neither the title nor a tone waits for it.
  if (restarts_ == 0) bandLimitedStepTable();
  if (!running_ || base_ + written_ < frame + kQuantumFrames) restart(frame);
  running_ = true;
  const Nanoseconds now = msNs(pageNowMs());
  clock_.observeDevice(now, written_, long(base_ + written_ - frame), restarts_);

  const std::int64_t target = frame + kWebLeadFrames;
  while (base_ + written_ < target) {
    const auto block = std::size_t(std::min<std::int64_t>(target - base_ - written_, 4096));
    clock_.settle(now, written_, synth_.time(), synth_.quiet(), pending_.nextChange());
    if (clock_.anchored()) pending_.handOver(synth_, clock_, block);
    samples_.resize(block);
    synth_.render(samples_.data(), block);
    const bool quiet = synth_.quiet();
    pageAudioPlay(samples_.data(), int(block), base_ + written_, !quiet || !pending_.empty());
    written_ += std::int64_t(block);
    clock_.rendered(std::int64_t(block), quiet);
    quietFor_ = quiet ? quietFor_ + std::int64_t(block) : 0;
  }
}

}  // namespace kalbosh
