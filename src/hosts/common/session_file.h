// The file that --record writes. The record grows in a temporary file beside its
// name as the session goes, and takes the name only when it is whole, at the
// session's end however it ends; so a file that was there before is replaced by a
// complete record or not at all. A session that is killed outright leaves the record
// so far in the temporary file.
#pragma once

#include <string>

namespace hosts {

class SessionFile {
 public:
  SessionFile() = default;
  ~SessionFile();  // closes an unfinished file and leaves it where it is
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // Makes the temporary file in the folder of `path`; false with a one-line reason.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return fd_ >= 0; }
  // The temporary file's name while it is open.
  const std::string& TemporaryPath() const { return temporary_; }

  // Appends to the temporary file, so that the text is on disk if the process dies.
  void Append(const std::string& text);
  // Appends the end of the record, then puts the whole file in place of `path`;
  // false with a one-line reason.
  bool Finish(const std::string& rest, std::string* error);
  // For a session that never started: the temporary file goes.
  void Abandon();

 private:
  int fd_ = -1;
  int write_error_ = 0;  // errno of the first write that failed
  std::string path_;
  std::string temporary_;
};

}  // namespace hosts
