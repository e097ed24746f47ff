/*
 * Remembers which direction keys are down, oldest first, and when Space is released returns the
 * newest of them, leaving it in the list, for the caller to press again.
 */
#include "hosts/common/held_course.h"

#include "machine/machine.h"

namespace hosts {
namespace {

// The eight courses of the game's key map, the keypad's included (same codes).
bool IsDirection(std::uint8_t make_code) {
  namespace scan = machine::scan;
  switch (make_code) {
    case scan::Up:
    case scan::Down:
    case scan::Left:
    case scan::Right:
    case scan::Home:
    case scan::PgUp:
    case scan::End:
    case scan::PgDn:
      return true;
    default:
      return false;
  }
}

}  // namespace

void HeldCourse::Press(std::uint8_t make_code, std::uint8_t character) {
  if (!IsDirection(make_code)) return;
  // Dropping an earlier entry first lets a repeated press only move the key to the end, so the
  // list never exceeds eight.
  Release(make_code);
  held_[count_++] = {make_code, character};
}

std::optional<HeldCourse::Key> HeldCourse::Release(std::uint8_t make_code) {
  if (make_code == machine::scan::Space) {
    if (count_ == 0) return std::nullopt;
    return held_[count_ - 1];
  }
  for (int i = 0; i < count_; ++i) {
    if (held_[i].make_code != make_code) continue;
    for (int j = i + 1; j < count_; ++j) held_[j - 1] = held_[j];
    --count_;
    break;
  }
  return std::nullopt;
}

}  // namespace hosts
