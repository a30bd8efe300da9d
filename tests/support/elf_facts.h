#pragma once
// What a program's ELF headers say about its hardening and its libraries, as readelf shows them
// (binutils: a reader independent of the compiler and linker that made the program).

#include <filesystem>
#include <set>
#include <string>

namespace kalbosh::testing {

struct ElfFacts {
  bool read = false;                 // readelf could read the file
  bool positionIndependent = false;  // a DYN file flagged PIE
  bool bindNow = false;              // every symbol bound at start (BIND_NOW, or NOW among FLAGS_1)
  bool relro = false;                // a GNU_RELRO segment
  bool symbolTable = false;          // a .symtab (an unstripped program)
  bool debugInfo = false;            // a .debug_info section
  std::set<std::string> needed;      // the libraries it names (NEEDED), as "libc.so.6"
  std::set<std::string> imported;    // the dynamic symbols it takes from them, without versions
  std::string report;                // readelf's own words, for a failure's message
};

ElfFacts readElfFacts(const std::filesystem::path& program);

// Whether any needed library's name begins with `prefix` ("libstdc++").
bool needsLibrary(const ElfFacts& facts, const std::string& prefix);

// The fortified C library calls it imports (__printf_chk, __read_chk ...).
std::set<std::string> fortifiedCalls(const ElfFacts& facts);

// The calls it imports from the printf family unfortified: a program built with
// _FORTIFY_SOURCE=2 calls each of them through its checking twin, whatever the arguments.
std::set<std::string> unfortifiedPrintfCalls(const ElfFacts& facts);

}  // namespace kalbosh::testing
