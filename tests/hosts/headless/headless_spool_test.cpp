// The headless runner's spool: what a later command may need, past a few kilobytes in an unnamed
// temporary file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/headless/spool.h"

namespace kalbosh {
namespace {

std::string readAll(const Spool& spool, std::size_t piece) {
  Spool::Reader reader(spool);
  std::string all, buffer(piece, '\0');
  while (const std::size_t n = reader.read(buffer.data(), buffer.size())) all.append(buffer, 0, n);
  return all;
}

// Pieces of every length up to 40, with bytes that change from piece to piece.
std::string fill(Spool& spool, int pieces) {
  std::string expected;
  for (int i = 0; i < pieces; ++i) {
    const std::string piece(static_cast<std::size_t>(i % 41), static_cast<char>(i * 7));
    spool.append(piece.data(), piece.size());
    expected += piece;
  }
  return expected;
}

// The temporary folder set for a test, and put back after it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const char* dir) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    setenv("TMPDIR", dir, 1);
  }
  ~TemporaryFolder() {
    if (saved_)
      setenv("TMPDIR", saved_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> saved_;
};

class SpoolFolders : public ::testing::TestWithParam<const char*> {};

// Far more than it holds in memory, read back in pieces of every size that matters: whole and in
// order, then after a clear only what came after it. Where no temporary file can be made, the
// same from memory.
TEST_P(SpoolFolders, GivesBackEveryByteInOrderAndNothingFromBeforeAClear) {
  const TemporaryFolder folder(GetParam());
  Spool spool(100);
  EXPECT_TRUE(spool.empty());
  const std::string first = fill(spool, 2000);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{65536}})
    EXPECT_TRUE(readAll(spool, piece) == first) << "read in pieces of " << piece;
  spool.clear();
  EXPECT_TRUE(spool.empty());
  EXPECT_EQ(readAll(spool, 64), "");
  spool.append("ab", 2);
  EXPECT_EQ(readAll(spool, 64), "ab");
  const std::string second = fill(spool, 500);
  EXPECT_TRUE(readAll(spool, 33) == "ab" + second);
}

INSTANTIATE_TEST_SUITE_P(Table, SpoolFolders, ::testing::Values("/tmp", "/nonexistent-folder-for-the-spool"));

}  // namespace
}  // namespace kalbosh
