/*
 * Builds new content in an exclusively created temporary file next to the target and renames it
 * into place once writing, flushing and closing have all succeeded. The overload taking bytes
 * wraps them in a writer and goes through the callback overload, and the folder check uses the
 * same temporary-file creation. Failures after creation unlink the temporary file before they are
 * reported.
 */
#include "hosts/files/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "hosts/common/printable.h"

namespace hosts {
namespace {

bool Fail(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = Printable(path, PathCharacters) + ": " + why;
  return false;
}

// A hidden name in the folder of `path` that another user of the folder cannot
// have guessed and put a link under in advance.
std::string TemporaryName(const std::string& path) {
  // Sixteen digits use up all 64 bits, lowest four first, so bits ending in 0x3A give a suffix
  // that begins "a3". For "out/x.json" the name is "out/.x.json.", the suffix and ".tmp", in the
  // same folder because rename() cannot cross file systems.
  static constexpr char Hex[] = "0123456789abcdef";
  std::random_device random;
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  std::string suffix;
  for (int i = 0; i < 16; ++i, bits >>= 4) suffix += Hex[bits & 0x0F];
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_start) + "." + path.substr(name_start) + "." + suffix + ".tmp";
}

// A new, empty file beside `path`, made by this call alone: -1 with errno set when
// none could be made.
int CreateTemporary(const std::string& path, std::string* temporary) {
  constexpr int Attempts = 16;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    *temporary = TemporaryName(path);
    const int fd =
        ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try. After the last attempt errno is still EEXIST
    // from open(), which the caller reports.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool ReplaceFile(const std::string& path, const ContentWriter& write, std::string* error) {
  std::string temporary;
  const int fd = CreateTemporary(path, &temporary);
  if (fd < 0) return Fail(error, path, std::strerror(errno));
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    // close() and unlink() may change errno, so the reason is saved first.
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  std::string why;
  const bool written = write(file, &why);
  // A full disk may show only when buffered bytes go out, so flush and close are both checked,
  // each errno copied before the next call can overwrite it. The file is closed even after a
  // failed write, to release the descriptor.
  const bool flushed = std::fflush(file) == 0;
  const int flush_errno = errno;
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  if (!written || !flushed || !closed) {
    ::unlink(temporary.c_str());
    if (!written) return Fail(error, path, why);
    return Fail(error, path, std::strerror(flushed ? close_errno : flush_errno));
  }
  // rename() replaces a link at `path` itself, never what it points to.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return Fail(error, path, std::strerror(saved));
  }
  return true;
}

bool ReplaceFile(const std::string& path, const void* bytes, std::size_t size, std::string* error) {
  return ReplaceFile(
      path,
      [&](std::FILE* file, std::string* why) {
        if (std::fwrite(bytes, 1, size, file) == size) return true;
        *why = std::strerror(errno);
        return false;
      },
      error);
}

bool CanCreateFilesIn(const std::string& folder, std::string* error) {
  std::string temporary;
  const int fd = CreateTemporary(folder + "/kesh", &temporary);
  if (fd < 0) return Fail(error, folder, std::string("cannot write: ") + std::strerror(errno));
  ::close(fd);
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace hosts
