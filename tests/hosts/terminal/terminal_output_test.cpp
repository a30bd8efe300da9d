// Writing a frame to a terminal that is slow, full or gone: everything goes in however long the
// reader takes, a stop asked for while it waits ends the write, keys that come while it waits are
// taken, and a reader that went is told from one that is only slow.

#include "hosts/terminal/terminal_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace kalbosh {
namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) read = fds[0], write = fds[1];
  }
  ~Pipe() {
    closeRead();
    if (write >= 0) close(write);
  }
  void closeRead() {
    if (read >= 0) close(read);
    read = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Fills the pipe until it takes nothing more; the descriptor's flags are left as they were.
void fill(const Pipe& p) {
  const int flags = fcntl(p.write, F_GETFL);
  fcntl(p.write, F_SETFL, flags | O_NONBLOCK);
  const std::string block(4096, 'f');
  while (write(p.write, block.data(), block.size()) > 0) {
  }
  char one = 'f';
  while (write(p.write, &one, 1) > 0) {
  }
  fcntl(p.write, F_SETFL, flags);
}

std::string readAll(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

TEST(WriteAll, WaitsForAFullTerminalUntilEverythingIsIn) {
  Pipe out;
  ASSERT_GE(out.read, 0);
  fill(out);
  // Far more than the pipe holds: the write waits for room again and again.
  std::string frame;
  for (int i = 0; frame.size() < 1'000'000; ++i) frame += std::to_string(i) + ";";
  std::string got;
  std::thread reader([&] { got = readAll(out.read); });
  EXPECT_EQ(writeAll(out.write, frame), WriteOutcome::written);
  close(out.write);
  out.write = -1;
  reader.join();
  ASSERT_GE(got.size(), frame.size());
  EXPECT_EQ(got.substr(got.size() - frame.size()), frame);
  EXPECT_EQ(got.find_first_not_of('f'), got.size() - frame.size()) << "the frame's bytes out of order";
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

// While the terminal takes nothing: keys are handed to readInput, and a signal's wake-up is
// drained and the stop asked again.
TEST(WriteAll, KeysAreTakenAndAStopAskedWhileWaitingEndsTheWrite) {
  Pipe out, wake, keys;
  ASSERT_GE(out.read, 0);
  ASSERT_GE(wake.read, 0);
  ASSERT_GE(keys.read, 0);
  fill(out);
  setNonBlocking(wake.read);
  setNonBlocking(keys.read);
  ASSERT_EQ(write(keys.write, "k", 1), 1);
  std::string typed;
  bool signalled = false;
  int asked = 0;
  WriteWait wait;
  wait.wakeFd = wake.read;
  wait.inputFd = keys.read;
  // The stop holds once the signal came and its wake-up is read (or, the wake-up never drained,
  // after so many asks that the test ends instead of spinning).
  wait.stop = [&] { return (signalled && !readable(wake.read)) || ++asked > 100; };
  wait.readInput = [&] {
    typed += readAll(keys.read);
    signalled = write(wake.write, "s", 1) == 1;  // a signal comes as the keys are read
  };
  EXPECT_EQ(writeAll(out.write, "frame", wait), WriteOutcome::interrupted);
  EXPECT_EQ(typed, "k");
  EXPECT_TRUE(signalled);
  EXPECT_LE(asked, 100) << "the wake-up was never drained";
}

TEST(WriteAll, AReaderThatWentIsGoneWhetherTheTerminalWasFullOrNot) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  for (const bool full : {false, true}) {
    Pipe out;
    ASSERT_GE(out.read, 0);
    if (full) fill(out);
    std::thread closer([&] { out.closeRead(); });
    EXPECT_EQ(writeAll(out.write, std::string(100'000, 'x')), WriteOutcome::gone) << "full: " << full;
    closer.join();
  }
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace kalbosh
