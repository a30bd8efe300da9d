/*
 * Works off the tone queue tick by tick; the caller must run playerTick() when machine time
 * reaches nextTick.
 */
#include "console/tone_player.h"

#include <algorithm>

namespace kalbosh {

Cycles firstTickAfterStart(Cycles now) {
  Cycles earliest = now + kPlayerTickCycles / 2;
  // A start at 0 gives the first tick at one tick length, a start at 0.75 of a tick gives it at
  // two.
  return (earliest / kPlayerTickCycles + 1) * kPlayerTickCycles;
}

void playerTick(TonePlayer& p, Speaker& speaker) {
  const Cycles at = p.nextTick;
  p.nextTick += kPlayerTickCycles;
  // The tick that ends a tone falls through and starts the next one, leaving no gap.
  if (p.ticksLeft > 0 && --p.ticksLeft > 0) return;
  if (!p.queue.empty()) {
    ToneEntry next = p.queue.front();
    p.queue.pop_front();
    --p.waitingTones;
    p.ticksLeft = next.length;
    speaker.toneStarted(at, next.divisor, next.length);
    return;
  }
  p.running = false;
  speaker.stopped(at, false);
}

void stopPlayer(TonePlayer& p, Speaker& speaker, Cycles now) {
  const bool cut = p.ticksLeft > 0 || !p.queue.empty();
  const bool wasRunning = p.running;
  p.queue.clear();
  p.waitingTones = 0;
  p.ticksLeft = 0;
  p.running = false;
  if (wasRunning || cut) speaker.stopped(now, cut);
}

std::uint16_t toneLength(std::uint32_t u) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(u * 3 / 2, 65535));
}

std::uint16_t toneDivisor(int frequency) {
  // Zero must not reach the division below.
  if (frequency == 0) return 18;
  return static_cast<std::uint16_t>(1193180 / frequency);
}

}  // namespace kalbosh
