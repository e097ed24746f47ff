// What a test needs to open SDL windows in its own process on a virtual display.
#pragma once

#include <string>

namespace testing_support {

// While the object lives, SDL in this process opens its windows on the display named:
// DISPLAY names it, no Wayland display is there to be preferred, and the leak check
// looks away, since what SDL and the X libraries keep until the process ends cannot
// be told from a leak of ours.
class InProcessDisplay {
 public:
  explicit InProcessDisplay(const std::string& name);
  ~InProcessDisplay();
  InProcessDisplay(const InProcessDisplay&) = delete;
  InProcessDisplay& operator=(const InProcessDisplay&) = delete;

 private:
  std::string before_;
  bool had_ = false;
};

}  // namespace testing_support
