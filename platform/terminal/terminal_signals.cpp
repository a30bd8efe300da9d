#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kalbosh {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

int gTtyFd = -1;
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

void wake() {
  int saved = errno;
  char b = 1;
  [[maybe_unused]] ssize_t n = write(gWake[1], &b, 1);
  errno = saved;
}

void writeRestore() {
  std::size_t done = 0;
  while (done < gRestoreLength) {
    ssize_t n = write(gTtyFd, gRestoreBytes + done, gRestoreLength - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the terminal is gone or blocked: nothing more to do here
    }
  }
  tcsetattr(gTtyFd, TCSANOW, &gSaved);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read or write comes back and sees the flag
  sigaction(sig, &sa, nullptr);
}

void onFatal(int sig) {
  emergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with its default action once the handler returns
}

void onEnding(int sig) {
  if (gTermination != 0) {
    // The main loop did not get round to it: give the terminal back from here and die.
    emergencyRestore();
    signal(sig, SIG_DFL);
    raise(sig);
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

void onSuspend(int) {
  int saved = errno;
  if (gArmed && !gRestored) {
    writeRestore();
    gLeft = 1;
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP, onSuspend);
  gContinued = 1;
  wake();
  errno = saved;
}

}  // namespace

void installTerminalSignals(int ttyFd, const termios& saved) {
  gTtyFd = ttyFd;
  gSaved = saved;
  if (gWake[0] < 0 && pipe(gWake) == 0) {
    for (int fd : gWake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  gRestored = 0;
  gArmed = 1;
  signal(SIGPIPE, SIG_IGN);  // a vanished terminal shows up as EPIPE instead
  for (int sig : kFatalSignals) install(sig, onFatal);
  for (int sig : kEndingSignals) install(sig, onEnding);
  install(SIGWINCH, onResize);
  install(SIGCONT, onContinue);
  install(SIGTSTP, onSuspend);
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
  for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  for (int sig : kEndingSignals) signal(sig, SIG_DFL);
  for (int sig : {SIGWINCH, SIGCONT, SIGTSTP}) signal(sig, SIG_DFL);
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

void emergencyRestore() noexcept {
  if (!gArmed || gRestored) return;
  gRestored = 1;
  int saved = errno;
  writeRestore();
  errno = saved;
}

}  // namespace kalbosh
