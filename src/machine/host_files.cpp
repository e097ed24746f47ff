// The machine's files are those the host keeps (Host::FindFile): a host with no
// directory to read, such as the browser page, hands over each file's bytes.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "machine/file_store.h"
#include "machine/state.h"

namespace machine::detail {
namespace {

struct OpenHostFile {
  HostFile file;
  std::size_t position;
  bool open;
};

// As many as there are DOS handles.
OpenHostFile Opened[15];

OpenHostFile* Slot(int file) {
  if (file < 0 || file >= static_cast<int>(std::size(Opened)) || !Opened[file].open) {
    return nullptr;
  }
  return &Opened[file];
}

}  // namespace

int OpenStoredFile(const char* name) {
  if (CurrentHost == nullptr) return -1;
  for (std::size_t i = 0; i < std::size(Opened); ++i) {
    if (Opened[i].open) continue;
    HostFile file{};
    if (!CurrentHost->FindFile(name, &file)) return -1;
    Opened[i] = {file, 0, true};
    return static_cast<int>(i);
  }
  return -1;
}

long ReadStoredFile(int file, std::uint8_t* into, std::size_t count) {
  OpenHostFile* slot = Slot(file);
  if (slot == nullptr) return -1;
  const std::size_t n = std::min(count, slot->file.size - slot->position);
  if (n != 0) std::memcpy(into, slot->file.bytes + slot->position, n);
  slot->position += n;
  return static_cast<long>(n);
}

void CloseStoredFile(int file) {
  if (OpenHostFile* slot = Slot(file)) slot->open = false;
}

}  // namespace machine::detail
