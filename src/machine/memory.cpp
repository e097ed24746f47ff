// The program's memory cleared in bulk.
#include <cstdint>
#include <cstring>

#include "machine/machine.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace machine {

void ClearMemory(void* block, std::size_t bytes) {
  auto* start = static_cast<std::uint8_t*>(block);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // A page handed back comes back zero when next touched; one never touched costs
  // nothing, where writing zeros would have the system supply every page at once.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (page > 0 && last > first &&
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
    std::memset(start, 0, first - begin);
    std::memset(reinterpret_cast<void*>(last), 0, begin + bytes - last);
    return;
  }
#endif
  std::memset(start, 0, bytes);
}

}  // namespace machine
