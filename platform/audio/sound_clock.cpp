/*
 * Ties three timelines together: frames written, real time and machine time. Device readings
 * estimate when frame 0 is heard, syncs estimate when machine time 0 happened, and settle combines
 * the two into offset_, which place uses to put changes into the stream. A sync must come before
 * settle can anchor the mapping, and rendered must follow each block so that the length of a
 * silence is known.
 */
#include "platform/audio/sound_clock.h"

#include <algorithm>
#include <cstdlib>

namespace kalbosh {

// The mapping on the grid at or below: machine time earlier for the same sound, so heard later.
std::int64_t SoundClock::onGrid(std::int64_t offset) const {
  // The remainder takes the sign of the dividend, so a negative one is lifted by a grid step to
  // round down: with grid 10 and phase 3, offset -4 gives -7, not 3.
  const std::int64_t r = (offset - phase_) % grid_;
  return offset - (r < 0 ? r + grid_ : r);
}

void SoundClock::alignTo(std::int64_t cycles, std::int64_t phase) {
  grid_ = cycles;
  phase_ = phase;
  offset_ = onGrid(offset_);
}

SoundClock::SoundClock(Nanoseconds nominalLatency, Nanoseconds margin, Nanoseconds streamStart)
    : nominalLatency_(nominalLatency), margin_(margin), virtualStartNs_(streamStart) {}

void SoundClock::observeDevice(Nanoseconds now, std::int64_t written, long queued, long underruns) {
  if (underruns != underruns_) {  // the device ran dry and started afresh
    underruns_ = underruns;
    deviceStartNs_.clear();
  }
  if (queued > 0) {
    if (!reports_) deviceStartNs_.clear();
    reports_ = true;
    // Frame 0 is heard at now plus what waits minus what was written: 4800 written with 960 queued
    // puts it 80 ms ago.
    deviceStartNs_.add(now + framesNs(queued) - framesNs(written));
  } else if (reports_ && !deviceStartNs_.any()) {
    // Nothing queued and no reading left since the last clear: the next frame is taken to be heard
    // right now.
    deviceStartNs_.add(now - framesNs(written));
  }
  if (!reports_ && now - (virtualStartNs_ + framesNs(written)) > kVirtualRunDryNs)
    virtualStartNs_ = now - framesNs(written);
}

void SoundClock::restarted(Nanoseconds now, std::int64_t written) {
  deviceStartNs_.clear();
  if (reports_) deviceStartNs_.add(now - framesNs(written));
  virtualStartNs_ = now - framesNs(written);
}

Nanoseconds SoundClock::heardAt(std::int64_t frame) const { return startNs() + framesNs(frame); }

void SoundClock::sync(Cycles machine, Nanoseconds real) {
  originNs_.add(real - cyclesToNs(std::int64_t(machine)));
}

void SoundClock::settle(Nanoseconds now, std::int64_t written, Cycles streamTime, bool quiet,
                        std::optional<std::int64_t> nextChange) {
  const Nanoseconds heardNs = heardAt(written);
  aheadMost_.add(heardNs - now);
  if (!originNs_.any()) return;
  // The latency grows when blocks are rendered further ahead than the nominal value allows for,
  // otherwise their changes would come too late.
  const Nanoseconds latencyNs = std::max(nominalLatency_, aheadMost_.value() + margin_);
  const std::int64_t desired = nsToCycles(heardNs - latencyNs - originNs_.value());
  const std::int64_t current = machineTime(streamTime);
  if (!anchored_) {
    offset_ = onGrid(desired - std::int64_t(streamTime));
    anchored_ = true;
    return;
  }
  // A move while a tone sounds would stretch or cut it, and one in a short silence would break
  // the rhythm.
  if (!quiet || silentFor_ < kCatchUpSilenceFrames || std::abs(current - desired) <= kQuietSlackCycles)
    return;
  // Skip silence, but not past the next change, which would then come late.
  std::int64_t target = desired;
  // With current 1000, desired 5000 and a change at 3000, the target is 3000; a change already
  // behind current leaves the mapping where it is.
  if (target > current && nextChange) target = std::max(std::min(target, *nextChange), current);
  const std::int64_t moved = onGrid(offset_ + target - current) - offset_;
  if (moved != 0) {
    offset_ += moved;
    ++jumps_;
  }
}

Cycles SoundClock::place(std::int64_t at, Cycles earliest) {
  const std::int64_t earliestAt = machineTime(earliest);
  if (at < earliestAt - kLateSlackCycles) {
    // If the earliest is machine time 5000 and the change is for 4000, the offset drops by 1000 or
    // slightly more for the grid, so the change lands at `earliest` or just after.
    offset_ = onGrid(offset_ - (earliestAt - at));
    ++jumps_;
  }
  return Cycles(std::max<std::int64_t>(0, at - offset_));
}

void SoundClock::rendered(std::int64_t frames, bool quiet) { silentFor_ = quiet ? silentFor_ + frames : 0; }

Nanoseconds SoundClock::latency(std::int64_t written, Cycles streamTime) const {
  return heardAt(written) - (originNs_.value() + cyclesToNs(machineTime(streamTime)));
}

}  // namespace kalbosh
