/*
 * Appends taps to a fixed array, refusing any past its capacity and leaving it unchanged.
 */
#include "hosts/common/key_tap.h"

namespace hosts {

bool KeyTaps::Add(std::uint8_t make_code) {
  if (count == static_cast<int>(machine::KeyQueueCapacity)) return false;
  taps[count++] = {make_code, machine::BiosCharacter(make_code, machine::Shift::None)};
  return true;
}

}  // namespace hosts
