#include "hosts/common/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/common/printable.h"

namespace hosts {
namespace {

// The record's name as a message shows it: quoted, nothing in it acting on the terminal.
std::string Named(const std::string& path) {
  return "'" + Printable(path, PathCharacters) + "'";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The permissions a file made the ordinary way would get.
mode_t OrdinaryMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SessionFile::~SessionFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool SessionFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  if (NameOf(path).empty()) {
    *error = "cannot write the record " + Named(path) + ": it names a folder";
    return false;
  }
  // A hidden name of our own in the same folder, made afresh (never through a link),
  // so that the rename at the end stays within one file system.
  const std::string pattern = FolderOf(path) + "/." + NameOf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write the record " + Named(path) + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, OrdinaryMode());
  fd_ = fd;
  temporary_ = name.data();
  return true;
}

void SessionFile::Append(const std::string& text) {
  if (fd_ < 0 || write_error_ != 0 || text.empty()) return;
  if (!WriteAll(fd_, text.data(), text.size())) write_error_ = errno != 0 ? errno : EIO;
}

bool SessionFile::Finish(const std::string& rest, std::string* error) {
  if (fd_ < 0) return true;
  Append(rest);
  if (write_error_ == 0 && ::fsync(fd_) != 0) write_error_ = errno;
  ::close(fd_);
  fd_ = -1;
  if (write_error_ == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) write_error_ = errno;
  if (write_error_ != 0) {
    *error = "cannot write the record " + Named(path_) + ": " + std::strerror(write_error_);
    // What the file held before stays; the part that was written stays beside it.
    return false;
  }
  return true;
}

void SessionFile::Abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
}

}  // namespace hosts
