// The machine's files are those of the current directory, read through the system,
// never blocking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/file_store.h"

namespace machine::detail {

int OpenStoredFile(const char* name) {
  // O_NONBLOCK so that a FIFO under the name cannot stall the open.
  int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

long ReadStoredFile(int file, std::uint8_t* into, std::size_t count) {
  for (;;) {
    ssize_t n = ::read(file, into, count);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

void CloseStoredFile(int file) {
  ::close(file);
}

}  // namespace machine::detail
