// Keys a host types for the program on the reader's behalf (a search's way to its
// line, an article opened at a place), given a queue's worth at a time so that the
// BIOS queue drops none. The host shows nothing until the burst is through, so only
// its end is seen.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "hosts/common/key_tap.h"

namespace hosts {

class KeyBurst {
 public:
  void Add(const std::vector<std::uint8_t>& make_codes);
  bool Pending() const { return !keys_.empty(); }
  // Taps the next keys with `tap`, at most as many as the BIOS queue holds; false
  // when there were none.
  bool TapSome(const std::function<void(const KeyTap&)>& tap);

 private:
  std::deque<std::uint8_t> keys_;
};

}  // namespace hosts
