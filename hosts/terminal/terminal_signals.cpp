#include "hosts/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "hosts/terminal/held_error_output.h"
#include "hosts/terminal/terminal_output.h"
#include "platform/clock/monotonic_clock.h"

namespace kalbosh {
namespace {

enum class SignalKind {
  ending,  // the main loop gives the terminal back, then the process dies of it
  fatal,   // given back in the handler, then the default action (a core dump for most)
  stop,    // given back while stopped, taken again on SIGCONT
  resize,
  resume,
  ignore,
};

struct SignalRule {
  int signal;
  SignalKind kind;
};

// Every signal whose default action ends or stops the process, and those the loop follows.
constexpr SignalRule kSignalRules[] = {
    {SIGTERM, SignalKind::ending},   {SIGHUP, SignalKind::ending},
    {SIGINT, SignalKind::ending},    {SIGQUIT, SignalKind::ending},
    {SIGUSR1, SignalKind::ending},   {SIGUSR2, SignalKind::ending},
    {SIGALRM, SignalKind::ending},   {SIGVTALRM, SignalKind::ending},
    {SIGPROF, SignalKind::ending},   {SIGIO, SignalKind::ending},
#ifdef SIGPWR
    {SIGPWR, SignalKind::ending},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalKind::ending},
#endif
    {SIGSEGV, SignalKind::fatal},    {SIGBUS, SignalKind::fatal},
    {SIGFPE, SignalKind::fatal},     {SIGILL, SignalKind::fatal},
    {SIGABRT, SignalKind::fatal},    {SIGTRAP, SignalKind::fatal},
    {SIGSYS, SignalKind::fatal},     {SIGXCPU, SignalKind::fatal},
    {SIGXFSZ, SignalKind::fatal},    {SIGTSTP, SignalKind::stop},
    {SIGTTIN, SignalKind::stop},     {SIGTTOU, SignalKind::stop},
    {SIGWINCH, SignalKind::resize},  {SIGCONT, SignalKind::resume},
    {SIGPIPE, SignalKind::ignore},  // a vanished terminal shows up as EPIPE instead
};

int gTtyFd = -1;
int gTtyFlags = -1;  // the descriptor's flags as found: what a restore leaves behind
termios gSaved{};
char gRestoreBytes[256];
std::size_t gRestoreLength = 0;
int gWake[2] = {-1, -1};
volatile std::sig_atomic_t gArmed = 0;
volatile std::sig_atomic_t gRestored = 0;
volatile std::sig_atomic_t gTermination = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile std::sig_atomic_t gLeft = 0;
std::atomic<std::int64_t> gStoppedNs{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "touched in a signal handler");

void wake() {
  int saved = errno;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(gWake[1], &b, 1);
  errno = saved;
}

void writeRestore() {
  writeWithin(gTtyFd, gRestoreBytes, gRestoreLength, kRestoreDeadlineMs, gTtyFlags);
  tcsetattr(gTtyFd, TCSANOW, &gSaved);  // never waits for output
}

void onSuspend(int sig);

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  if (handler == onSuspend) {
    // One stop at a time; and with SIGTTOU held, the hand-back reaches the terminal even from
    // a background job.
    for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&sa.sa_mask, stop);
  }
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read or write comes back and sees the flag
  sigaction(sig, &sa, nullptr);
}

void dieOfInHandler(int sig) {
  emergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with its default action once the handler returns
}

void onFatal(int sig) { dieOfInHandler(sig); }

void onEnding(int sig) {
  if (gTermination != 0) {
    // The main loop did not get round to it: give the terminal back from here and die.
    dieOfInHandler(sig);
    return;
  }
  gTermination = sig;
  wake();
}

void onResize(int) {
  gResized = 1;
  wake();
}

void onContinue(int) {
  gContinued = 1;
  wake();
}

// SIGTSTP (Ctrl-Z), and SIGTTIN or SIGTTOU sent by anyone: the terminal is given back, the
// process stops of that signal, and the way back in draws the page again.
void onSuspend(int sig) {
  int saved = errno;
  const int flags = fcntl(gTtyFd, F_GETFL);  // a frame may be under way with its own
  if (gArmed && !gRestored) {
    writeRestore();
    gLeft = 1;
  }
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  const std::int64_t stoppedAt = monotonicNs();
  raise(sig);                             // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &set, nullptr);  // until the handler returns, as it was
  gStoppedNs.fetch_add(monotonicNs() - stoppedAt);
  install(sig, onSuspend);
  if (flags >= 0) fcntl(gTtyFd, F_SETFL, flags);
  gContinued = 1;
  wake();
  errno = saved;
}

void (*handlerOf(SignalKind kind))(int) {
  switch (kind) {
    case SignalKind::ending:
      return onEnding;
    case SignalKind::fatal:
      return onFatal;
    case SignalKind::stop:
      return onSuspend;
    case SignalKind::resize:
      return onResize;
    case SignalKind::resume:
      return onContinue;
    case SignalKind::ignore:
      break;
  }
  return SIG_IGN;
}

}  // namespace

void installTerminalSignals(int ttyFd, const termios& saved) {
  gTtyFd = ttyFd;
  gTtyFlags = fcntl(ttyFd, F_GETFL);
  gSaved = saved;
  if (gWake[0] < 0 && pipe(gWake) == 0) {
    for (int fd : gWake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  gRestored = 0;
  gArmed = 1;
  for (const SignalRule& rule : kSignalRules) {
    if (rule.kind == SignalKind::ignore)
      signal(rule.signal, SIG_IGN);
    else
      install(rule.signal, handlerOf(rule.kind));
  }
  // The real-time signals end the process by default too; nothing here uses them.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, onEnding);
}

void setEmergencyRestoreBytes(std::string_view bytes) {
  std::size_t n = std::min(bytes.size(), sizeof gRestoreBytes);
  gArmed = 0;  // never let a handler see half a copy
  std::memcpy(gRestoreBytes, bytes.data(), n);
  gRestoreLength = n;
  gArmed = 1;
}

void disarmTerminalSignals() {
  gArmed = 0;
  gRestored = 1;
  for (const SignalRule& rule : kSignalRules) {
    if (rule.kind != SignalKind::ignore) signal(rule.signal, SIG_DFL);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signal(sig, SIG_DFL);
}

int signalWakeFd() { return gWake[0]; }

void drainSignalWake() {
  char buf[64];
  while (read(gWake[0], buf, sizeof buf) > 0) {
  }
}

int pendingTermination() { return gTermination; }

bool takeResized() {
  bool r = gResized != 0;
  gResized = 0;
  return r;
}

bool takeContinued() {
  bool r = gContinued != 0;
  gContinued = 0;
  return r;
}

bool takeLeftForSuspension() {
  bool r = gLeft != 0;
  gLeft = 0;
  return r;
}

bool leftForSuspension() { return gLeft != 0; }

std::int64_t takeStoppedNs() { return gStoppedNs.exchange(0); }

void signalForegroundJob(int sig) {
  const pid_t job = tcgetpgrp(gTtyFd);
  if (job <= 0 || kill(-job, sig) != 0) raise(sig);
}

void emergencyRestore() noexcept {
  if (!gArmed || gRestored) return;
  gRestored = 1;
  int saved = errno;
  writeRestore();
  releaseErrorOutput();
  errno = saved;
}

}  // namespace kalbosh
