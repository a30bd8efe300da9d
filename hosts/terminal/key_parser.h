#pragma once
// Turns the bytes a terminal sends into key strokes: which key, with which modifiers.
//
// Understands the encodings of xterm and its followers (VTE, foot, Alacritty, Windows Terminal,
// tmux), the VT220, the Linux console, rxvt, xterm's modifyOtherKeys and the kitty keyboard
// protocol. Bracketed paste arrives as the pasted characters (its markers are dropped); focus
// events, mouse reports and the kitty protocol's key releases are dropped.
//
// An Esc byte on its own is the Esc key only once no more bytes follow within kEscapeTimeoutMs;
// followed by a key it is Alt with that key. While answers to the program's queries are due
// (repliesDueUntilMs), bytes of a sequence are awaited for kReplyTimeoutMs, as a slow link may
// split a reply anywhere: a reply, complete, cut short or malformed, is then never taken for
// keys, and an Esc byte right before a sequence is a stray byte of one. With the kitty protocol on, Esc comes
// as CSI 27 u and Alt as a modifier, so a bare Esc byte is never Alt: Esc followed by a key is Esc and the
// key. CSI 1;m R with a modifier m of 2 to 16 is read as F3 with modifiers (xterm), any other CSI ... R as a
// cursor position report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_stroke.h"

namespace kalbosh {

// How long a lone Esc (or Esc with one more byte that could start a sequence) waits for the rest.
inline constexpr std::uint64_t kEscapeTimeoutMs = 40;
// How long the rest of an unambiguous but unfinished sequence is awaited before it is dropped.
inline constexpr std::uint64_t kSequenceTimeoutMs = 400;
// How long the rest of anything is awaited while answers are due (tmux waits 500 ms, curses 1000).
inline constexpr std::uint64_t kReplyTimeoutMs = 1000;
// Sequences and replies longer than this are dropped whole; pending never grows beyond it.
inline constexpr std::size_t kMaxSequenceBytes = 4096;

struct KeyParser {
  std::string pending;               // the start of a sequence still incomplete
  std::uint64_t pendingSinceMs = 0;  // when its last bytes came
  bool kittyProtocol = false;
  // Answers to the program's queries may come until then (0: none are due). Bytes are read as
  // it stood when they came, so a reply begun in time is read as one to its end.
  std::uint64_t repliesDueUntilMs = 0;
};

// Parses bytes that arrived at nowMs; complete key strokes are appended to keys. Complete terminal
// replies that are not keys (OSC ... BEL/ST, DCS ... ST, CSI ? ... u, CSI ? ... c, cursor
// position reports) go to *replies as raw strings when replies is given, else are dropped whole.
void parseBytes(KeyParser&, std::string_view bytes, std::uint64_t nowMs, std::vector<KeyStroke>& keys,
                std::vector<std::string>* replies = nullptr);

// No bytes came by nowMs: a lone Esc (or an incomplete sequence) that waited past the timeout is resolved.
void parseTimeout(KeyParser&, std::uint64_t nowMs, std::vector<KeyStroke>& keys);

// When parseTimeout is due, if anything is pending.
std::optional<std::uint64_t> parseDeadline(const KeyParser&);

}  // namespace kalbosh
