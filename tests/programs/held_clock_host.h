#pragma once
// The pacing of a program's session with its time of day held still, as the headless runner's
// `clock` holds it, for the held-clock programs of the tests.

#include "console/ports.h"

namespace kalbosh::testing {

class HeldClock final : public Host {
 public:
  HeldClock(Host& inner, TimeOfDay time) : inner_(inner), time_(time) {}
  Cycles reached(Cycles now) override { return inner_.reached(now); }
  Cycles keyWanted(Cycles now) override { return inner_.keyWanted(now); }
  Cycles idle(Cycles now, Cycles limit) override { return inner_.idle(now, limit); }
  void steadyUntil(Cycles until) override { inner_.steadyUntil(until); }
  TimeOfDay timeOfDay(Cycles) override { return time_; }

 private:
  Host& inner_;
  TimeOfDay time_;
};

}  // namespace kalbosh::testing
