#pragma once
// Ports for unit tests: keys scheduled at machine times, a recording speaker, a fixed clock.

#include <stdexcept>
#include <utility>
#include <vector>

#include "console/text_console.h"
#include "shell/run_shell.h"

namespace kalbosh::testing {

struct FakeDisplay : Display {
  int frames = 0;
  bool handedBack = false;
  bool changeable = true;
  void present(const ScreenView&, Cycles) override { ++frames; }
  void handBack(const ScreenView&) override { handedBack = true; }
  bool paletteChangeable() const override { return changeable; }
};

struct FakeKeys : KeySource {
  std::vector<std::pair<Cycles, PcKey>> scheduled;  // in order of time
  std::size_t next = 0;
  void at(Cycles when, PcKey key) { scheduled.emplace_back(when, key); }
  void collect(Cycles now, std::vector<PcKey>& out) override {
    while (next < scheduled.size() && scheduled[next].first <= now) out.push_back(scheduled[next++].second);
  }
  bool exhausted() const { return next >= scheduled.size(); }
};

struct FakeSpeaker : Speaker {
  struct Event {
    Cycles at;
    std::uint16_t divisor;  // 0 for a stop
    std::uint16_t length;
    bool cut;
  };
  std::vector<Event> events;
  void toneStarted(Cycles at, std::uint16_t divisor, std::uint16_t length) override {
    events.push_back({at, divisor, length, false});
  }
  void stopped(Cycles at, bool cut) override { events.push_back({at, 0, 0, cut}); }
  std::vector<Event> tones() const {
    std::vector<Event> t;
    for (const auto& e : events)
      if (e.divisor != 0) t.push_back(e);
    return t;
  }
};

// Thrown when a test's program waits for a key that will never come.
struct StarvedForKeys : std::runtime_error {
  StarvedForKeys() : std::runtime_error("the program waits for a key that never comes") {}
};

struct FakeHost : Host {
  FakeKeys* keys = nullptr;
  TimeOfDay time{};
  Cycles starveAfter = 3600 * kPitHz;  // an hour of machine time with nothing to do
  Cycles reached(Cycles now) override { return now + kFrameCycles; }
  Cycles idle(Cycles now, Cycles limit) override {
    if (keys && !keys->exhausted())
      return std::min(limit, std::max(now + 1, keys->scheduled[keys->next].first));
    if (now > starveAfter) throw StarvedForKeys();
    return limit;
  }
  TimeOfDay timeOfDay(Cycles) override { return time; }
};

// A console on fake ports, with the program's own data unless told otherwise.
struct FakeMachine {
  FakeDisplay display;
  FakeKeys keys;
  FakeSpeaker speaker;
  FakeHost host;
  TextConsole console;
  explicit FakeMachine(ConsoleOptions options = programConsoleOptions())
      : console(Ports{display, keys, speaker, host}, std::move(options)) {
    host.keys = &keys;
  }
  // Queues keys to arrive now.
  void press(std::initializer_list<PcKey> ks) {
    for (auto k : ks) keys.at(console.now(), k);
  }
  void type(std::string_view text) {
    for (char c : text) keys.at(console.now(), PcKey::character(static_cast<std::uint8_t>(c)));
  }
};

}  // namespace kalbosh::testing
