// When the X server goes away, Xlib ends the program from inside whichever call
// found out. While one of these exists, the record is finished there first and the
// program ends with status 1 and one line.
#pragma once

#include <cstdint>

#include "hosts/common/recorder.h"

namespace hosts {

class DisplayLoss {
 public:
  // After SDL has opened the display; `refreshes` gives the machine's count then.
  DisplayLoss(Recorder* record, std::uint64_t (*refreshes)());
  ~DisplayLoss();
  DisplayLoss(const DisplayLoss&) = delete;
  DisplayLoss& operator=(const DisplayLoss&) = delete;
};

}  // namespace hosts
