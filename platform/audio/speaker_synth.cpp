#include "platform/audio/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/audio/band_limited_step.h"

namespace kalbosh {
namespace {

// About -8 dBFS: leaves room for the overshoot of the band-limited edges and for the slow
// average that is taken off, on the lowest tones too.
constexpr double kAmplitude = 0.4;
constexpr int kRampSamples = kFadeSamples;
// The average of the wave is followed with a 5 Hz one-pole filter and subtracted.
const double kDcAlpha = 1 - std::exp(-2 * std::numbers::pi * 5.0 / kSampleRate);
// A faded wave stops once its last edge can no longer reach a sample that is still faded in.
constexpr Cycles kRestDelay = ((kRampSamples + kStepTaps + 2) * kPitHz + kSampleRate - 1) / kSampleRate;
constexpr std::size_t kRing = 4096;  // more than a render chunk plus the taps of an edge
constexpr std::size_t kChunk = 1024;
constexpr Cycles kNever = std::numeric_limits<Cycles>::max();

// The timer's square-wave mode: an odd divisor spends the extra cycle high.
Cycles halfPeriod(std::uint16_t divisor, int level) {
  return level > 0 ? (Cycles{divisor} + 1) / 2 : Cycles{divisor} / 2;
}

double fadeShape(double g) { return 0.5 - 0.5 * std::cos(std::numbers::pi * g); }

}  // namespace

SpeakerSynth::SpeakerSynth() : deltas_(kRing, 0.0) {}

void SpeakerSynth::apply(SpeakerChange change) {
  if (!changes_.empty()) change.at = std::max(change.at, changes_.back().at);
  changes_.push_back(change);
}

Cycles SpeakerSynth::horizon(std::size_t count) const {
  return sampleTime(next_ + count + kStepTaps - kStepFirstTap) + 1;
}

bool SpeakerSynth::quiet() const {
  return !waving_ && !wanted_ && gain_ == 0 && changes_.empty() && gainTargets_.empty();
}

void SpeakerSynth::step(Cycles at, double delta) {
  const auto& table = bandLimitedStepTable();
  const Cycles scaled = at * kSampleRate;
  std::uint64_t sample = scaled / kPitHz;
  std::uint64_t phase = ((scaled % kPitHz) * kStepPhases + kPitHz / 2) / kPitHz;
  if (phase == kStepPhases) {
    ++sample;
    phase = 0;
  }
  const auto& taps = table[phase];
  const auto first = static_cast<std::int64_t>(sample) - kStepFirstTap;
  for (std::size_t j = 0; j < taps.size(); ++j) {
    const std::int64_t target = first + static_cast<std::int64_t>(j);
    if (target < static_cast<std::int64_t>(next_))
      sum_ += delta * taps[j];  // an edge right at the start: its lead-in is already behind
    else
      deltas_[static_cast<std::uint64_t>(target) % kRing] += delta * taps[j];
  }
}

void SpeakerSynth::change(Cycles at, std::uint16_t divisor) {
  if (audibleDivisor(divisor)) {
    if (!waving_) {
      waving_ = true;
      level_ = 1;
      step(at, 1);
      nextEdge_ = at + halfPeriod(divisor, 1);
    }
    waveDivisor_ = divisor;  // a running wave takes it at its next edge
    resting_ = false;
    if (!wanted_) gainTargets_.emplace_back(firstSampleAtOrAfter(at), true);
    wanted_ = true;
  } else if (wanted_) {
    wanted_ = false;
    gainTargets_.emplace_back(firstSampleAtOrAfter(at), false);
    resting_ = true;
    restAt_ = at + kRestDelay;
  }
}

void SpeakerSynth::generate(Cycles until) {
  for (;;) {
    const Cycles changeAt = changes_.empty() ? kNever : std::max(changes_.front().at, generated_);
    const Cycles edgeAt = waving_ ? nextEdge_ : kNever;
    const Cycles restAt = waving_ && resting_ ? restAt_ : kNever;
    const Cycles at = std::min({changeAt, edgeAt, restAt});
    if (at >= until) break;
    if (at == changeAt) {
      change(at, changes_.front().divisor);
      changes_.pop_front();
    } else if (at == edgeAt) {
      step(at, -2.0 * level_);
      level_ = -level_;
      nextEdge_ = at + halfPeriod(waveDivisor_, level_);
    } else {
      step(at, -level_);
      level_ = 0;
      waving_ = resting_ = false;
    }
  }
  generated_ = std::max(generated_, until);
}

void SpeakerSynth::render(std::int16_t* out, std::size_t count) {
  while (count > 0) {
    const std::size_t chunk = std::min(count, kChunk);
    generate(horizon(chunk));
    for (std::size_t k = 0; k < chunk; ++k, ++next_) {
      while (!gainTargets_.empty() && gainTargets_.front().first <= next_) {
        target_ = gainTargets_.front().second;
        gainTargets_.pop_front();
      }
      double& delta = deltas_[next_ % kRing];
      sum_ += delta;
      delta = 0;
      if (target_)
        gain_ = std::min(1.0, gain_ + 1.0 / kRampSamples);
      else
        gain_ = std::max(0.0, gain_ - 1.0 / kRampSamples);
      if (gain_ == 0) {
        dc_ = 0;
        out[k] = 0;
        continue;
      }
      const double wave = sum_ * kAmplitude;
      dc_ += kDcAlpha * (wave - dc_);
      const double value = (gain_ < 1 ? fadeShape(gain_) : 1.0) * (wave - dc_) * 32767.0;
      out[k] = static_cast<std::int16_t>(std::clamp(std::lround(value), -32767L, 32767L));
    }
    out += chunk;
    count -= chunk;
  }
}

std::uint64_t synthesisedLength(Cycles end) { return firstSampleAtOrAfter(end) + kRampSamples; }

void primeSpeakerSynth(SpeakerSynth& synth, const SpeakerTimeline& timeline, Cycles end) {
  for (const SpeakerChange& change : timeline)
    if (change.at < end) synth.apply(change);
  synth.apply({end, 0});
}

std::vector<std::int16_t> synthesiseSpeaker(const SpeakerTimeline& timeline, Cycles end) {
  SpeakerSynth synth;
  primeSpeakerSynth(synth, timeline, end);
  std::vector<std::int16_t> samples(synthesisedLength(end));
  synth.render(samples.data(), samples.size());
  return samples;
}

}  // namespace kalbosh
