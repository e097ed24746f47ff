// DOS file handles over the host's files: read-only, regular files in the current
// directory, never blocking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/state.h"
#include "machine/testing.h"

namespace machine {
namespace {

constexpr std::uint16_t FirstHandle = 5;  // 0-4 are DOS's standard devices
constexpr std::uint16_t HandleCount = 15;

int OpenFds[HandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool FailNextRead = false;

// A read lands in the caller's buffer only when it succeeded as a whole, so a failed
// read leaves that buffer as it was.
std::uint8_t Staging[65535];

int* Slot(std::uint16_t handle) {
  if (handle < FirstHandle || handle >= FirstHandle + HandleCount) return nullptr;
  int* slot = &OpenFds[handle - FirstHandle];
  return *slot >= 0 ? slot : nullptr;
}

}  // namespace

namespace detail {
void CloseAllFiles() {
  for (int& fd : OpenFds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
}  // namespace detail

bool OpenFile(const char* name, std::uint16_t* handle) {
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
  std::uint16_t free_index = HandleCount;
  for (std::uint16_t i = 0; i < HandleCount; ++i) {
    if (OpenFds[i] < 0) {
      free_index = i;
      break;
    }
  }
  if (free_index == HandleCount) return false;
  if (detail::CurrentHost != nullptr) detail::CurrentHost->BeforeOpen(name);

  // O_NONBLOCK so that a FIFO under the name cannot stall the open.
  int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  OpenFds[free_index] = fd;
  *handle = static_cast<std::uint16_t>(FirstHandle + free_index);
  return true;
}

bool ReadFile(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t* bytes_read) {
  int* slot = Slot(handle);
  if (slot == nullptr) return false;
  if (FailNextRead) {
    FailNextRead = false;
    return false;
  }
  std::size_t total = 0;
  while (total < count) {
    ssize_t n = ::read(*slot, Staging + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  if (total != 0) std::memcpy(buffer, Staging, total);
  *bytes_read = static_cast<std::uint16_t>(total);
  return true;
}

void CloseFile(std::uint16_t handle) {
  int* slot = Slot(handle);
  if (slot == nullptr) return;
  ::close(*slot);
  *slot = -1;
}

void FailNextReadForTesting() {
  FailNextRead = true;
}

}  // namespace machine
