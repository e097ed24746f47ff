#include "hosts/common/key_tap.h"

#include <utility>

namespace hosts {

bool KeyTaps::Add(std::uint8_t make_code) {
  if (count == static_cast<int>(machine::KeyQueueCapacity)) return false;
  taps[count++] = {make_code, machine::BiosCharacter(make_code, machine::Shift::None)};
  return true;
}

bool TypingLimit::AdmitPress(std::uint8_t make_code, int waiting) {
  const std::size_t key = make_code & 0x7F;
  // Esc, the way out, is never turned away.
  if (waiting >= MostWaitingPresses && key != machine::scan::Esc) {
    // A repeat of a key that went down stays without effect; its release still counts.
    if (!down_[key]) dropped_[key] = true;
    return false;
  }
  down_[key] = true;
  dropped_[key] = false;
  return true;
}

bool TypingLimit::AdmitRelease(std::uint8_t make_code) {
  const std::size_t key = make_code & 0x7F;
  if (std::exchange(dropped_[key], false)) return false;
  down_[key] = false;
  return true;
}

}  // namespace hosts
