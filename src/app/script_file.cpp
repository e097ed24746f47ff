#include "app/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/quoted.h"
#include "hosts/headless/script.h"

namespace app {
namespace {

// Closes what it opened, never standard input.
class ScriptSource {
 public:
  explicit ScriptSource(const std::string& file)
      : fd_(file == "-" ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC)),
        owned_(file != "-") {}
  ~ScriptSource() {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }
  ScriptSource(const ScriptSource&) = delete;
  ScriptSource& operator=(const ScriptSource&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

}  // namespace

bool ReadScriptFile(const std::string& file, std::string* text, std::string* error) {
  const std::string where = file == "-" ? std::string("on standard input") : "in " + Quoted(file);
  const std::string too_large = "kesh: the script " + where + " is larger than " +
                                std::to_string(hosts::MaxScriptBytes >> 20) + " MiB";
  auto failed = [&](int number) {
    *error = "kesh: cannot read the script " + where + ": " + std::strerror(number);
    return false;
  };
  ScriptSource source(file);
  if (source.fd() < 0) return failed(errno);
  struct stat status;
  if (::fstat(source.fd(), &status) != 0) return failed(errno);
  if (S_ISREG(status.st_mode) &&
      static_cast<std::uintmax_t>(status.st_size) > hosts::MaxScriptBytes) {
    *error = too_large;
    return false;
  }
  // The text is read in pieces and joined at the end, so that a pipe's text costs
  // its size twice at most, never the spare room of a doubling string. A file comes
  // in one piece, one byte larger than the file, and costs its size once.
  std::size_t piece_bytes = std::size_t{1} << 20;
  if (S_ISREG(status.st_mode)) piece_bytes = static_cast<std::size_t>(status.st_size) + 1;
  std::vector<std::string> pieces;
  std::size_t total = 0;
  for (bool ended = false; !ended;) {
    // One byte past the bound is the most ever read: it tells that the bound was passed.
    std::string piece(std::min(piece_bytes, hosts::MaxScriptBytes + 1 - total), '\0');
    std::size_t filled = 0;
    while (filled < piece.size()) {
      const ssize_t n = ::read(source.fd(), piece.data() + filled, piece.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(errno);
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    total += filled;
    if (total > hosts::MaxScriptBytes) {
      *error = too_large;
      return false;
    }
    ended = filled < piece.size();
    piece.resize(filled);
    pieces.push_back(std::move(piece));
    piece_bytes = std::size_t{1} << 20;
  }
  if (pieces.size() == 1) {
    *text = std::move(pieces.front());
    return true;
  }
  text->clear();
  text->reserve(total);
  for (std::string& piece : pieces) {
    *text += piece;
    std::string().swap(piece);
  }
  return true;
}

}  // namespace app
