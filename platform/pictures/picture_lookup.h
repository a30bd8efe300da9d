#pragma once
// Where the programs read their pictures: a folder of the player's own, else the one the build or
// the install put beside the program.

#include <filesystem>
#include <vector>

namespace kalbosh {

// Whether `folder` holds the title picture as a file, its name in any letter case.
bool holdsTitlePicture(const std::filesystem::path& folder);

// The folder of the running program, symbolic links resolved; empty when it cannot be told.
std::filesystem::path programFolder();

// The current directory when it holds the title picture; else the first of `besideProgram`
// (folders relative to `program`) that holds it; else the first of them that exists; else the
// current directory.
std::filesystem::path findPictureFolder(const std::filesystem::path& program,
                                        const std::vector<std::filesystem::path>& besideProgram);

}  // namespace kalbosh
