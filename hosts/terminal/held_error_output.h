#pragma once
// Standard error while the program's page is up. Libraries the program loads (a sound server's
// client among them) may write there, right across the page; what they write meanwhile is kept
// in a memory file and written out once the terminal is back, below the final page.

namespace kalbosh {

// Where standard error is a terminal, it goes to the memory file from now on.
void holdErrorOutput();
// Standard error goes back where it went, and what was kept is written there (the last 64 KiB
// of it at most). Once; async-signal-safe.
void releaseErrorOutput() noexcept;

}  // namespace kalbosh
