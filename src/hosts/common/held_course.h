// The game reads the one code the keyboard controller holds, once a frame: a shot
// fired while a direction is held leaves Space's release there, and the ship stops
// until the direction is pressed again. A keyboard host presses it again for the
// player once Fire is let go, as the touch pad does; the press is an ordinary key
// press, recorded with the rest.
#pragma once

#include <cstdint>
#include <optional>

namespace hosts {

class HeldCourse {
 public:
  struct Key {
    std::uint8_t make_code;
    std::uint8_t character;
  };

  // A key of the keyboard went down, or came up.
  void Press(std::uint8_t make_code, std::uint8_t character);
  // The direction to press again once Fire is let go: the one held last.
  std::optional<Key> Release(std::uint8_t make_code);
  // Every key was let go at once (the window lost the keyboard).
  void Clear() { count_ = 0; }

 private:
  static constexpr int Directions = 8;
  Key held_[Directions] = {};  // the directions held, the latest last
  int count_ = 0;
};

}  // namespace hosts
