/*
 * Finds, reads and updates the record file. Both readRecordFile and countIntoRecordFile take the
 * lock on the file beside it and then go through readLocked, which reads the record or moves an
 * unusable file out of the way. An update keeps the lock from the reading through the count to the
 * commit, so no other program's count can fall in between. Reading leaves missing folders alone,
 * while counting makes them first.
 */
#include "platform/record/record_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/files/bounded_read.h"
#include "platform/files/file_lock.h"
#include "platform/files/output_file.h"
#include "platform/files/shown_name.h"
#include "platform/record/record_text.h"

namespace kalbosh {

namespace {

namespace fs = std::filesystem;

// Appends to the file name itself, so that "record" becomes "record.lock"; the / operator would
// name something inside it.
fs::path withSuffix(const fs::path& path, const std::string& suffix) {
  fs::path p = path;
  p += suffix;
  return p;
}

// The folders of the record, made as XDG asks of a state folder: readable by its owner only.
bool makeFolders(const fs::path& folder, std::string& error) {
  if (folder.empty()) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return true;
  // Parents are made first. A root is its own parent, so it is replaced by the empty path, which
  // ends the recursion.
  if (!makeFolders(folder.parent_path() == folder ? fs::path() : folder.parent_path(), error)) return false;
  // Another program may make the folder between the stat and this call, so EEXIST is no failure.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = shownName(folder.string()) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A name beside `path` that no file has yet. Only a holder of the lock sets a file aside, so the
// name stays free until it is used.
fs::path freeName(const fs::path& path, const std::string& kind) {
  const fs::path first = withSuffix(path, "." + kind + "-" + timeStamp());
  fs::path name = first;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link also counts as taken. A second file
  // set aside within the same second gets "-2".
  for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n)
    name = withSuffix(first, "-" + std::to_string(n));
  return name;
}

// Temporaries of writers killed before their rename: every writer holds the lock, so any there
// now is one of those.
void removeLeftovers(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (isTemporaryFileOf(entry.path(), path)) fs::remove(entry.path(), ec);
}

// Reads the record under the lock already held, setting aside a file that is none.
bool readLocked(const fs::path& path, RecordFileResult& result, std::string& error) {
  result = RecordFileResult{};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // No file is a success with an empty record and `found` false.
    if (errno == ENOENT) return true;
    error = shownName(path.string()) + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  // One byte more than the limit is asked for, so that a file that is too long is not cut down to
  // one of just the permitted length.
  if (!readFileUpTo(path, kRecordTextLimit + 1, bytes, error)) return false;
  const RecordTextReading reading(
      readRecordText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  if (reading.verdict == RecordTextReading::Verdict::ok) {
    result.record = reading.record;
    result.found = true;
    return true;
  }
  const bool later = reading.verdict == RecordTextReading::Verdict::later;
  const fs::path aside = freeName(path, later ? "newer" : "damaged");
  // A failed rename has to stop here: going on would let the caller put a new record over the one
  // that could not be read.
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    error = shownName(path.string()) + ": " + std::strerror(errno) +
            " (setting aside a record that cannot be read)";
    return false;
  }
  result.notices.push_back("the record " + shownName(path.string()) +
                           (later ? " is of a later version" : " is damaged") + " (" + reading.problem +
                           "); it is kept as " + shownName(aside.string()) + " and a new record starts");
  // `found` stays false and the record empty, so a count that follows starts from zero.
  return true;
}

}  // namespace

std::optional<fs::path> recordFilePath(const char* stateHome, const char* home) {
  // A relative path is passed over in favour of the home folder, as it would depend on the current
  // directory.
  if (stateHome && *stateHome && fs::path(stateHome).is_absolute())
    return fs::path(stateHome) / "kalbosh" / "record";
  if (home && *home) return fs::path(home) / ".local" / "state" / "kalbosh" / "record";
  return std::nullopt;
}

std::optional<fs::path> recordFilePath() {
  return recordFilePath(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

bool readRecordFile(const fs::path& path, RecordFileResult& result, std::string& error) {
  result = RecordFileResult{};
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  // Checked before locking, because the lock file would lie in this same folder.
  if (!fs::is_directory(folder, ec)) return true;  // nothing played yet; nothing made for a look
  FileLock lock;
  return lock.lock(withSuffix(path, ".lock"), error) && readLocked(path, result, error);
}

bool countIntoRecordFile(const fs::path& path, const PlayedGame& game, RecordFileResult& result,
                         std::string& error, const std::function<void()>& beforeRename) {
  // The folders come before the lock, whose file lies in them.
  if (!makeFolders(path.parent_path(), error)) return false;
  FileLock lock;
  if (!lock.lock(withSuffix(path, ".lock"), error)) return false;
  // Only under the lock is a temporary known to be abandoned; earlier it could belong to a writer
  // still at work.
  removeLeftovers(path);
  if (!readLocked(path, result, error)) return false;
  countGame(result.record, game);
  const std::string text = recordText(result.record);
  OutputFile file;
  // The first step to fail ends the chain before the commit, so the old record stays in place.
  // Syncing comes before the rename so that the new name does not point to data not yet on disk.
  if (!file.open(path, error) || !file.write(text.data(), text.size(), error) || !file.sync(error))
    return false;
  if (beforeRename) beforeRename();
  // `result` already includes the game even when the commit fails, so a caller must look at the
  // return value before using it.
  return file.commit(error);
}

}  // namespace kalbosh
