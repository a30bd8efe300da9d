#pragma once
// Signals while the terminal is in the program's hands. Handlers only set flags and wake the
// main loop through a self-pipe, except where the process is about to die or stop: then an
// async-signal-safe restore writes prepared bytes (within a short deadline: a terminal that
// reads nothing cannot hold the program) and puts the saved termios back.
//
// Every signal whose default action ends the process is handled: the ending ones are left to
// the main loop (which restores, then dies of the signal), the fatal ones restore in the handler
// and die of the signal's default action at once. The stopping ones (SIGTSTP, SIGTTIN, SIGTTOU)
// give the terminal back and stop of that signal.

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace kalbosh {

// Installs the handlers; `saved` is what the terminal had before the program touched it.
void installTerminalSignals(int ttyFd, const termios& saved);
// What to write to the terminal to give it back in an emergency (kept in a static buffer).
void setEmergencyRestoreBytes(std::string_view bytes);
// After a normal hand-back: handlers go back to their defaults and the emergency restore is off.
void disarmTerminalSignals();

// Readable when a signal has arrived; drain it before looking at the flags.
int signalWakeFd();
void drainSignalWake();

int pendingTermination();      // the ending signal received (SIGTERM, SIGINT, SIGUSR1, ...), else 0
bool takeResized();            // SIGWINCH since the last call
bool takeContinued();          // SIGCONT since the last call
bool takeLeftForSuspension();  // the terminal was given back for a stop and must be re-entered
bool leftForSuspension();      // the same, left to be taken
std::int64_t takeStoppedNs();  // how long the process stood stopped since the last call

// Sends `sig` to the terminal's foreground job, as the terminal itself does for Ctrl-C (SIGINT)
// and Ctrl-Z (SIGTSTP) when it is not in raw mode.
void signalForegroundJob(int sig);

// Writes the restore bytes and the saved termios, once. Safe in a signal handler.
void emergencyRestore() noexcept;

}  // namespace kalbosh
