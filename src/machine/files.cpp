// DOS file handles over the machine's files (file_store.h): read-only, in the current
// directory.
#include <cstring>

#include "machine/file_store.h"
#include "machine/state.h"
#include "machine/testing.h"

namespace machine {
namespace {

constexpr std::uint16_t FirstHandle = 5;  // 0-4 are DOS's standard devices
constexpr std::uint16_t HandleCount = 15;

int OpenFiles[HandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool FailNextRead = false;

// A read lands in the caller's buffer only when it succeeded as a whole, so a failed
// read leaves that buffer as it was.
std::uint8_t Staging[65535];

int* Slot(std::uint16_t handle) {
  if (handle < FirstHandle || handle >= FirstHandle + HandleCount) return nullptr;
  int* slot = &OpenFiles[handle - FirstHandle];
  return *slot >= 0 ? slot : nullptr;
}

}  // namespace

namespace detail {
void CloseAllFiles() {
  for (int& file : OpenFiles) {
    if (file >= 0) CloseStoredFile(file);
    file = -1;
  }
}
}  // namespace detail

bool OpenFile(const char* name, std::uint16_t* handle) {
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
  std::uint16_t free_index = HandleCount;
  for (std::uint16_t i = 0; i < HandleCount; ++i) {
    if (OpenFiles[i] < 0) {
      free_index = i;
      break;
    }
  }
  if (free_index == HandleCount) return false;
  const int file = detail::OpenStoredFile(name);
  if (file < 0) return false;
  OpenFiles[free_index] = file;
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
    const long n = detail::ReadStoredFile(*slot, Staging + total, count - total);
    if (n < 0) return false;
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
  detail::CloseStoredFile(*slot);
  *slot = -1;
}

void FailNextReadForTesting() {
  FailNextRead = true;
}

}  // namespace machine
