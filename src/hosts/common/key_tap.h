// Keys that a host makes up for the program: each is pressed and let go at once, as
// a typed key is, with the character the BIOS gives for it.
#pragma once

#include <array>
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

// In play a host hands the game one tap of a key a refresh at most, so that it sees
// every tap; keys typed faster wait. What a person types in a second is the most that
// waits: a press beyond it is dropped, and its release with it. Esc, the way out of
// play, passes whatever waits.
constexpr int MostWaitingPresses = 16;

class TypingLimit {
 public:
  // Whether a press of `make_code` may join `waiting` presses that wait.
  bool AdmitPress(std::uint8_t make_code, int waiting);
  // Whether a release of `make_code` may join them: not that of a press dropped.
  bool AdmitRelease(std::uint8_t make_code);

 private:
  // By make code: a press was dropped, and its release is to go too; a press went
  // on, and its release must follow it.
  std::array<bool, 128> dropped_{};
  std::array<bool, 128> down_{};
};

}  // namespace hosts
