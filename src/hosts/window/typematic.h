// The keyboard's typematic repeat: the key pressed last, while it stays down, sends
// its make code again after half a second and then 10.9 times a second, the rate a
// PC keyboard starts with.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace hosts {

class Typematic {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto Delay = std::chrono::milliseconds(500);
  static constexpr auto Period = std::chrono::microseconds(91'743);  // 1 / 10.9 s

  struct Key {
    std::uint8_t make_code;
    std::uint8_t character;
  };

  // A new key takes over the repeat.
  void Press(Key key, Clock::time_point now);
  // Only the repeating key's release stops it.
  void Release(std::uint8_t make_code);
  void Stop() { key_.reset(); }

  // When the next repeat is due; nothing when no key repeats.
  std::optional<Clock::time_point> NextRepeat() const;

  // The repeat due by `now`, if any. A keyboard that nobody listened to for a while
  // does not send a burst: at most one repeat is taken, and the next follows a
  // period after it.
  std::optional<Key> TakeDue(Clock::time_point now);

 private:
  std::optional<Key> key_;
  Clock::time_point next_{};
};

}  // namespace hosts
