#include "console/memory_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "console/console_error.h"

namespace kalbosh {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

int openErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return error::fileNotFound;
    case ENOTDIR:
      return error::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return error::pathFileAccess;
    case EAGAIN:
    case ETXTBSY:
      return error::permissionDenied;
    default:
      return error::fileNotFound;
  }
}

// Another program holding a write lock on the file counts as the file being locked.
bool lockedByAnotherProgram(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Reads up to n bytes; fewer only at the end of the file or on a read error.
std::size_t readFully(int fd, std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// Stores a memory-image file that `read` hands over piece by piece (it returns fewer bytes than
// asked only at the end of the file): the header, then the payload, each byte as it arrives.
template <class Read>
void storeImage(Read read, std::array<std::uint8_t, kVideoMemoryBytes>& memory) {
  std::uint8_t header[kMemoryImageHeaderBytes];
  if (read(header, sizeof header) < sizeof header) throw ConsoleError(error::badFileMode);
  auto word = [&](std::size_t at) { return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8; };
  const std::uint32_t segment = word(1);
  const std::uint32_t offset = word(3);
  const std::uint32_t length = word(5);
  const std::uint32_t start = segment * 16 + offset;

  // Bytes are stored as they arrive, so a short file leaves what was read; only addresses
  // inside the colour text memory are written, whatever the header says.
  std::uint8_t chunk[4096];
  std::uint32_t done = 0;
  while (done < length) {
    const std::size_t want = std::min<std::size_t>(sizeof chunk, length - done);
    const std::size_t got = read(chunk, want);
    for (std::size_t i = 0; i < got; ++i) {
      const std::uint32_t address = start + done + static_cast<std::uint32_t>(i);
      if (address >= kColourTextBase && address < kColourTextBase + kVideoMemoryBytes)
        memory[address - kColourTextBase] = chunk[i];
    }
    done += static_cast<std::uint32_t>(got);
    if (got < want) throw ConsoleError(error::badFileMode);
  }
}

}  // namespace

std::filesystem::path findFileIgnoringCase(const std::filesystem::path& directory, const std::string& name) {
  std::error_code ec;
  std::filesystem::path exact = directory / name;
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
  std::filesystem::path best;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string candidate = entry.path().filename().string();
    if (equalIgnoringCase(candidate, name) && (best.empty() || candidate < best.filename().string()))
      best = entry.path();
  }
  return best.empty() ? exact : best;
}

void loadMemoryImage(const std::filesystem::path& directory, const std::string& name,
                     std::array<std::uint8_t, kVideoMemoryBytes>& memory) {
  if (name.empty()) throw ConsoleError(error::badFileName);

  std::filesystem::path given(name);
  std::filesystem::path folder = given.has_parent_path() ? directory / given.parent_path() : directory;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw ConsoleError(error::pathNotFound);
  std::filesystem::path path = findFileIgnoringCase(folder, given.filename().string());

  // Non-blocking, so that a pipe or device named like a picture cannot hang the program.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) throw ConsoleError(openErrorNumber(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) throw ConsoleError(error::pathFileAccess);
  if (lockedByAnotherProgram(file.fd)) throw ConsoleError(error::permissionDenied);

  storeImage([&file](std::uint8_t* out, std::size_t n) { return readFully(file.fd, out, n); }, memory);
}

void storeMemoryImage(std::span<const std::uint8_t> file,
                      std::array<std::uint8_t, kVideoMemoryBytes>& memory) {
  std::size_t at = 0;
  storeImage(
      [&](std::uint8_t* out, std::size_t n) {
        const std::size_t got = std::min(n, file.size() - at);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), got, out);
        at += got;
        return got;
      },
      memory);
}

const BuiltInFile* findBuiltInFile(const std::vector<BuiltInFile>& files, std::string_view name) {
  const BuiltInFile* best = nullptr;
  for (const BuiltInFile& f : files) {
    if (f.name == name) return &f;
    if (!best && equalIgnoringCase(f.name, name)) best = &f;
  }
  return best;
}

}  // namespace kalbosh
