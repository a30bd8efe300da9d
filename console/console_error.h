#pragma once
// Errors raised by console operations, and the end of the program.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kalbosh {

namespace error {
inline constexpr int syntax = 2;
inline constexpr int outOfData = 4;
inline constexpr int illegalFunctionCall = 5;
inline constexpr int badFileName = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int permissionDenied = 70;
inline constexpr int pathFileAccess = 75;
inline constexpr int pathNotFound = 76;
}  // namespace error

// The fixed message of an error number ("Unprintable error" for numbers this console never raises).
const char* errorMessage(int number);

class ConsoleError : public std::runtime_error {
 public:
  explicit ConsoleError(int number) : std::runtime_error(errorMessage(number)), number_(number) {}
  int number() const { return number_; }

  // For an error of a picture file: the name asked for and the folder it was looked for in.
  std::string file;
  std::filesystem::path folder;

 private:
  int number_;
};

// An end brought about by an error: the error and, for a file, the name and the folder read.
struct ErrorEnding {
  int number = 0;
  std::string file;
  std::filesystem::path folder;
};

// Thrown by endProgram once the display is handed back; unwinds everything to main.
// Deliberately not derived from std::exception, so that no handler of errors can swallow it.
struct ProgramEnd {
  std::optional<ErrorEnding> error;  // set when the error trap or the error report ended it
};

// The ending in one line: "KALBOSH.QZ1 not found in /opt/games/kalbosh", or the error's message.
std::string describeErrorEnding(const ErrorEnding& ending);

}  // namespace kalbosh
