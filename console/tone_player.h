#pragma once
// The tone queue and the player that works it off on its own 582.61 Hz tick.

#include <cstdint>
#include <deque>

#include "console/machine_time.h"
#include "console/ports.h"

namespace kalbosh {

inline constexpr std::size_t kToneQueueCapacity = 38;

struct ToneEntry {
  std::uint16_t length = 0;   // player ticks
  std::uint16_t divisor = 0;  // speaker divisor
};

struct TonePlayer {
  std::deque<ToneEntry> queue;
  std::uint16_t waitingTones = 0;  // queued, not yet started
  std::uint16_t ticksLeft = 0;     // of the sounding tone
  bool running = false;
  Cycles nextTick = 0;  // machine time of the next player tick, while running
};

// Machine time of the first tick after a start at `now`: on the grid of player ticks, at least
// half a tick later, so that two calls in a row are both queued before the player looks.
Cycles firstTickAfterStart(Cycles now);

// One player tick at machine time p.nextTick; advances nextTick while the player runs.
void playerTick(TonePlayer& p, Speaker& speaker);

// Empties everything at once and silences the speaker.
void stopPlayer(TonePlayer& p, Speaker& speaker, Cycles now);

// Length in player ticks and divisor of a tone, as playTone queues it. U is 22 x duration rounded.
std::uint16_t toneLength(std::uint32_t u);
std::uint16_t toneDivisor(int frequency);

}  // namespace kalbosh
