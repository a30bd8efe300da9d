#include "platform/web/web_sound.h"

#include <algorithm>
#include <optional>

#include "platform/audio/band_limited_step.h"
#include "platform/clock/monotonic_clock.h"
#include "platform/web/page_bridge.h"

namespace kalbosh {

namespace {
Nanoseconds msNs(double ms) { return Nanoseconds(ms * 1e6); }
// The audio renders 128 frames at a time; a stream that ends within one runs dry.
constexpr std::int64_t kQuantumFrames = 128;
// The margin the mapping keeps beyond the lead: the samples an edge shapes before it, and how
// late the program may wake from a sleep.
const Nanoseconds kMarginNs = framesNs(kStepTaps + kQuantumFrames) + msNs(kWebFeedMs);
// Machine time pulls the stream along only this long after the last sound.
constexpr std::int64_t kBusyAfterFrames = std::int64_t(kSampleRate) / 2;
}  // namespace

WebSound::WebSound(std::optional<Cycles> firstToneAt)
    : clock_(framesNs(kWebLeadFrames) + kMarginNs, kMarginNs, msNs(pageNowMs())), firstToneAt_(firstToneAt) {
  bandLimitedStepTable();  // built now rather than under the first tone
}

void WebSound::change(Cycles at, std::uint16_t divisor, Cycles until) {
  if (firstToneAt_ && pageAudioFrame() >= 0) {
    clock_.alignTo(std::int64_t(kPitHz / 2), std::int64_t(at) - std::int64_t(*firstToneAt_));
    firstToneAt_.reset();
  }
  pending_.push_back({at, until, divisor});
  quietFor_ = 0;
  feed();
}

void WebSound::sync(Cycles machine, double realMs) { clock_.sync(machine, msNs(realMs)); }

bool WebSound::busy() const {
  return running_ && (!synth_.quiet() || !pending_.empty() || toneEnds_ || quietFor_ < kBusyAfterFrames);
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
    toneEnds_ = false;
    return;
  }
  if (!running_ || base_ + written_ < frame + kQuantumFrames) restart(frame);
  running_ = true;
  const Nanoseconds now = msNs(pageNowMs());
  clock_.observeDevice(now, written_, long(base_ + written_ - frame), restarts_);

  const std::int64_t target = frame + kWebLeadFrames;
  while (base_ + written_ < target) {
    const auto block = std::size_t(std::min<std::int64_t>(target - base_ - written_, 4096));
    std::optional<std::int64_t> nextChange;
    if (!pending_.empty()) nextChange = std::int64_t(pending_.front().at);
    if (toneEnds_) nextChange = std::min(nextChange.value_or(std::int64_t(toneEnd_)), std::int64_t(toneEnd_));
    clock_.settle(now, written_, synth_.time(), synth_.quiet(), nextChange);
    if (clock_.anchored()) {
      auto feedSynth = [&](std::int64_t at, std::uint16_t divisor) {
        synth_.apply({clock_.place(at, synth_.horizon(0)), divisor});
      };
      auto horizon = [&] { return clock_.machineTime(synth_.horizon(block)); };
      while (!pending_.empty() && std::int64_t(pending_.front().at) < horizon()) {
        const Change c = pending_.front();
        if (toneEnds_ && c.at > toneEnd_) feedSynth(std::int64_t(toneEnd_), 0);
        feedSynth(std::int64_t(c.at), c.divisor);
        toneEnds_ = c.divisor != 0;
        toneEnd_ = c.until;
        pending_.pop_front();
      }
      if (toneEnds_ && std::int64_t(toneEnd_) < horizon()) {
        feedSynth(std::int64_t(toneEnd_), 0);
        toneEnds_ = false;
      }
    }
    samples_.resize(block);
    synth_.render(samples_.data(), block);
    const bool quiet = synth_.quiet();
    pageAudioPlay(samples_.data(), int(block), base_ + written_, !quiet || !pending_.empty() || toneEnds_);
    written_ += std::int64_t(block);
    clock_.rendered(std::int64_t(block), quiet);
    quietFor_ = quiet ? quietFor_ + std::int64_t(block) : 0;
  }
}

}  // namespace kalbosh
