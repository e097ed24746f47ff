// How many pictures may be on their way to the terminal at once. Each update ends
// with a question that the terminal answers once it has taken the update in; a
// terminal or link slower than the refresh thus makes the host skip refreshes
// rather than pile them up. As many updates as fit into the quickest round trip
// seen may travel together, so a distant terminal still gets every refresh while
// its link keeps up.
#pragma once

#include <chrono>
#include <deque>

namespace hosts {

class FrameWindow {
 public:
  using Clock = std::chrono::steady_clock;

  // The most updates ever let travel together.
  static constexpr int MostInFlight = 8;
  // An update whose answer is this late is taken as lost.
  static constexpr auto GiveUpAfter = std::chrono::seconds(1);

  explicit FrameWindow(Clock::duration refresh_period) : period_(refresh_period) {}

  bool MaySend(Clock::time_point now);
  void Sent(Clock::time_point now) { sent_.push_back(now); }
  // The terminal answered the oldest update still travelling.
  void Answered(Clock::time_point now);
  // Nothing more is on its way that counts (the terminal was cleared or left).
  void Forget() { sent_.clear(); }

  int InFlight() const { return static_cast<int>(sent_.size()); }
  int Allowed() const;

 private:
  Clock::duration period_;
  Clock::duration quickest_ = Clock::duration::max();
  std::deque<Clock::time_point> sent_;
};

}  // namespace hosts
