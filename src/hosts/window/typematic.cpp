/*
 * Keeps one key and the time of its next repeat; TakeDue hands the key out and moves that time on.
 */
#include "hosts/window/typematic.h"

namespace hosts {

void Typematic::Press(Key key, Clock::time_point now) {
  key_ = key;
  next_ = now + Delay;
}

void Typematic::Release(std::uint8_t make_code) {
  if (key_ && key_->make_code == make_code) key_.reset();
}

std::optional<Typematic::Clock::time_point> Typematic::NextRepeat() const {
  if (!key_) return std::nullopt;
  return next_;
}

std::optional<Typematic::Key> Typematic::TakeDue(Clock::time_point now) {
  if (!key_ || now < next_) return std::nullopt;
  next_ += Period;
  // Due at 500 ms but taken at 900, the next comes at about 992, not 592.
  if (next_ <= now) next_ = now + Period;
  return key_;
}

}  // namespace hosts
