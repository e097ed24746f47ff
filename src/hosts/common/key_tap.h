// Keys that a host makes up for the program: each is pressed and let go at once, as
// a typed key is, with the character the BIOS gives for it.
#pragma once

#include <cstdint>

#include "machine/host.h"

namespace hosts {

struct KeyTap {
  std::uint8_t make_code;
  std::uint8_t character;
  bool operator==(const KeyTap&) const = default;
};

// Never more than the BIOS queue holds at once, so that none is dropped even if the
// program reads none of them before the last arrives.
struct KeyTaps {
  KeyTap taps[machine::KeyQueueCapacity];
  int count = 0;

  // The tap of a key without shift keys; false once the taps are full.
  bool Add(std::uint8_t make_code);
};

}  // namespace hosts
