#pragma once
// The eight pictures the game reads, spelled as the game spells them.

#include <string>

namespace kalbosh::testing {

inline const char* const kGamePictures[] = {"KALBOSH.QZ1", "kalbosh.QZ2", "win1.bsv", "win2.bsv",
                                            "win3.bsv",    "win4.bsv",    "win5.bsv", "win6.bsv"};

// A test name for a picture's file name (gtest names take no dots).
inline std::string pictureTestName(std::string name) {
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

}  // namespace kalbosh::testing
