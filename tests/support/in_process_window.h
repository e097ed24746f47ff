// What a test needs to open SDL windows in its own process on a virtual display.
#pragma once

#include <string>

namespace testing_support {

// What SDL and the X libraries keep until the process ends cannot be told from a
// leak of ours, so the leak check looks away while the object lives.
class LeaksIgnored {
 public:
  LeaksIgnored();
  ~LeaksIgnored();
  LeaksIgnored(const LeaksIgnored&) = delete;
  LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

// DISPLAY names the virtual display while the object lives.
class DisplayNamed {
 public:
  explicit DisplayNamed(const std::string& name);
  ~DisplayNamed();
  DisplayNamed(const DisplayNamed&) = delete;
  DisplayNamed& operator=(const DisplayNamed&) = delete;

 private:
  std::string before_;
  bool had_ = false;
};

}  // namespace testing_support
