// Spoken words through speech-dispatcher, whose client library is loaded only when
// speech is asked for, so that nothing changes where it is missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hosts {

class Speech {
 public:
  // The connection to the speech server; null, with the reason, when the library
  // or the server is not there.
  static std::unique_ptr<Speech> Open(std::string* why);
  ~Speech();
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Says the lines in order, after what is being said, or instead of it.
  void Say(const std::vector<std::string>& lines, bool instead);

 private:
  struct Library;
  explicit Speech(std::unique_ptr<Library> library);
  std::unique_ptr<Library> library_;
};

}  // namespace hosts
