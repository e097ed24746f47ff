// The VGA's refresh in text mode and mode 13h: a 25.175 MHz dot clock over 800 dots
// by 449 lines, 70.086 refreshes a second. Every host paces the machine with this one
// clock. Deadlines are exact multiples of the period on a monotonic clock, so a long
// game never drifts, and one rule decides what a stall costs.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

namespace hosts {

constexpr std::int64_t DotClockHz = 25'175'000;
constexpr std::int64_t DotsPerLine = 800;
constexpr std::int64_t LinesPerRefresh = 449;

class RefreshPacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A program that comes to wait more than this many refreshes late has missed them
  // for good: it resumes at the next refresh to come instead of racing through them.
  // Fewer are made up at once, so a short hiccup leaves the game's speed exact.
  static constexpr std::uint64_t StallRefreshes = 4;

  explicit RefreshPacer(Clock::time_point start) : start_(start) {}

  // When refresh n (counted from 1) ends: start + n * 800 * 449 / 25,175,000 s.
  Clock::time_point Deadline(std::uint64_t n) const;

  // The next refresh to pass and its deadline.
  std::uint64_t Next() const { return next_; }
  Clock::time_point NextDeadline() const { return Deadline(next_); }

  // Refreshes whose deadlines have come by `now` and that have not passed yet.
  std::uint64_t Due(Clock::time_point now) const;

  void Pass(std::uint64_t count = 1) { next_ += count; }

  // Lets go of refreshes that came while nobody waited for them, so that the first
  // wait after a stall does not run a burst of frames: the next refresh is the first
  // one still to come.
  void SkipTo(Clock::time_point now) { next_ += Due(now); }

  // The stall rule, applied when the program begins to wait for the retrace: more
  // than StallRefreshes due at `now` are let go.
  void CatchUp(Clock::time_point now) {
    if (Due(now) > StallRefreshes) SkipTo(now);
  }

 private:
  Clock::time_point start_;
  std::uint64_t next_ = 1;
};

// The time from now to `until`, as a host's sleep takes it; false once it has come.
bool TimeUntil(RefreshPacer::Clock::time_point until, timespec* left);

}  // namespace hosts
