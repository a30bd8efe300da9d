/*
 * Decides whether a terminal can move its cursor by finding its compiled terminfo entry and
 * looking for one string capability in it. The folder list gives the search order, the entry's
 * header gives the place of the string table, and the first entry that can be parsed settles the
 * answer. Doubt counts as yes: false comes only from the name dumb or from an entry that lacks the
 * capability.
 */
#include "hosts/terminal/cursor_movement.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kalbosh {
namespace {

constexpr std::size_t kCursorAddress = 10;  // cup, the tenth string capability
constexpr unsigned kLegacyMagic = 0432, kWideMagic = 01036;
constexpr std::size_t kMostEntryBytes = 1 << 16;

// Reads a little-endian 16-bit number: bytes 1A 01 give 0x011A, the legacy magic. The caller must
// make sure that at + 1 is inside the view.
unsigned word(std::string_view s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned>(static_cast<unsigned char>(s[at + 1]))
                                                 << 8;
}

std::optional<std::string> readEntry(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes(kMostEntryBytes, '\0');
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(n);
  return bytes;
}

void addFolder(std::vector<std::string>& folders, const char* folder) {
  if (folder && *folder) folders.emplace_back(folder);
}

}  // namespace

std::vector<std::string> terminfoFolders() {
  std::vector<std::string> folders;
  addFolder(folders, std::getenv("TERMINFO"));
  if (const char* home = std::getenv("HOME"); home && *home)
    folders.push_back(std::string(home) + "/.terminfo");
  const char* defaults[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"};
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = dirs;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string one(rest.substr(0, colon));
      // An empty item stands for the default folders, so ":/opt/ti" searches them before /opt/ti.
      // They are added again at the end, which only repeats a lookup.
      if (one.empty())
        for (const char* d : defaults) folders.emplace_back(d);
      else
        folders.push_back(one);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* d : defaults) folders.emplace_back(d);
  return folders;
}

std::optional<bool> entryHasCursorAddress(std::string_view entry) {
  // The header is six 16-bit words, and all of them must be there before any is read.
  if (entry.size() < 12) return std::nullopt;
  const unsigned magic = word(entry, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  const std::size_t names = word(entry, 2), booleans = word(entry, 4), numbers = word(entry, 6),
                    strings = word(entry, 8);
  // With 20 bytes of names and 37 booleans this is 69, which the next step rounds up to 70.
  std::size_t at = 12 + names + booleans;
  at += at % 2;  // the numbers start on an even byte
  at += numbers * (magic == kWideMagic ? 4 : 2);
  // Shows that the whole offset table lies inside the entry, which the read of the offset below
  // relies on.
  if (strings > 0x7fff || at + strings * 2 > entry.size()) return std::nullopt;
  if (strings <= kCursorAddress) return false;
  const unsigned offset = word(entry, at + kCursorAddress * 2);
  return offset < 0x8000;  // -1 absent, -2 cancelled
}

bool cursorCanMove(std::string_view term, const std::vector<std::string>& folders, std::string& reason) {
  const std::string named = "TERM is " + std::string(term) + ", a terminal that cannot move the cursor";
  if (term == "dumb") {
    reason = named;
    return false;
  }
  // The name becomes part of a path, so one with a slash or a leading dot is not looked up; an
  // empty one has no first letter to search by.
  if (term.empty() || term.find('/') != std::string_view::npos || term[0] == '.') return true;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  // Entries are filed under the first letter or its hex code: xterm is tried as x/xterm, then
  // 78/xterm.
  for (const std::string& folder : folders)
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)})
      if (std::optional<std::string> entry =
              readEntry(std::string(folder).append("/").append(sub).append("/").append(term))) {
        const std::optional<bool> moves = entryHasCursorAddress(*entry);
        // A file that is no valid entry does not end the search; a later folder may hold a good
        // one.
        if (!moves) continue;
        if (!*moves) reason = named;
        return *moves;
      }
  return true;
}

}  // namespace kalbosh
