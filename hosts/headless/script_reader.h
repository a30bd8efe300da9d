#pragma once
// A script's text read a line at a time, whatever it comes from (a file, a pipe, a stream), in
// memory that does not grow with the script: no line may be longer than kMaxScriptLineBytes.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/script.h"

namespace kalbosh {

// A line holds one command; the longest that means anything names a file of the longest path.
inline constexpr std::size_t kMaxScriptLineBytes = 8192;

// Reading the script failed (a directory, an I/O error): why, as the system says it.
struct ScriptReadError {
  std::string reason;
};

// Where a script's bytes come from.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // Up to `size` bytes into `into`: how many, 0 at the end. Throws ScriptReadError.
  virtual std::size_t read(char* into, std::size_t size) = 0;
  // Back to the first byte for another reading; false where the source cannot go back (a pipe).
  virtual bool rewind() = 0;
};

// An open file descriptor, not owned; it goes back only when it is a regular file.
class FileScriptSource final : public ScriptSource {
 public:
  explicit FileScriptSource(int fd) : fd_(fd) {}
  std::size_t read(char* into, std::size_t size) override;
  bool rewind() override;

 private:
  int fd_;
};

// A stream; it goes back where the stream can seek.
class StreamScriptSource final : public ScriptSource {
 public:
  explicit StreamScriptSource(std::istream& in) : in_(in) {}
  std::size_t read(char* into, std::size_t size) override;
  bool rewind() override;

 private:
  std::istream& in_;
};

// A script held in memory.
class TextScriptSource final : public ScriptSource {
 public:
  explicit TextScriptSource(std::string_view text) : text_(text) {}
  std::size_t read(char* into, std::size_t size) override;
  bool rewind() override {
    at_ = 0;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The lines of a source, split at line feeds (a last line without one counts).
class ScriptLines {
 public:
  explicit ScriptLines(ScriptSource& source);
  // The next line, without its line feed, valid until the next call; nothing after the last.
  // Its number is lineNumber(). A line longer than the bound throws ScriptError naming it;
  // a source that fails throws ScriptReadError.
  std::optional<std::string_view> next();
  int lineNumber() const { return number_; }
  // Back to the first line; false where the source cannot go back.
  bool rewind();

 private:
  ScriptSource& source_;
  std::vector<char> buffer_;
  std::size_t start_ = 0, end_ = 0;  // the bytes read and not yet given as lines
  bool atEnd_ = false;
  int number_ = 0;
};

}  // namespace kalbosh
