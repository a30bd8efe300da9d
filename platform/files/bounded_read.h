#pragma once
// Reading a whole file that has a largest valid size: never more than one byte past it, so that a
// device, an endless pipe or a huge file costs no more memory than a good file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kalbosh {

// The file's first `limit` bytes at most (all of it when it is shorter) into `bytes`. False, with
// "FILE: reason" in `error`, when it cannot be opened or read (a folder, /proc/self/mem, an I/O
// error).
bool readFileUpTo(const std::filesystem::path& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                  std::string& error);

}  // namespace kalbosh
