#pragma once
// The character set of the locale the program runs in, which the terminal is taken to share.

#include <string>

namespace kalbosh {

struct Charset {
  std::string name;  // as nl_langinfo(CODESET) gives it
  bool utf8 = false;
};

// Sets the locale's character type from the environment (setlocale(LC_CTYPE, "")) and names
// its character set.
Charset localeCharset();

// Whether a character set's name is UTF-8 by any of its spellings.
bool isUtf8Name(const std::string& name);

}  // namespace kalbosh
