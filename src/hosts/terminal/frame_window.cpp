/*
 * Send times queue oldest first, so answers are matched by order alone, and the shortest wait
 * measured sets the limit that MaySend checks.
 */
#include "hosts/terminal/frame_window.h"

#include <algorithm>

namespace hosts {

int FrameWindow::Allowed() const {
  if (quickest_ == Clock::duration::max()) return 1;
  // Whole periods only: a 50 ms trip over a 20 ms period gives 2, so 3 may travel.
  const auto trips = quickest_ / period_;
  return static_cast<int>(std::min<decltype(trips)>(1 + trips, MostInFlight));
}

bool FrameWindow::MaySend(Clock::time_point now) {
  while (!sent_.empty() && now - sent_.front() > GiveUpAfter) sent_.pop_front();
  return InFlight() < Allowed();
}

void FrameWindow::Answered(Clock::time_point now) {
  if (sent_.empty()) return;  // an answer to a question from before
  quickest_ = std::min(quickest_, now - sent_.front());
  sent_.pop_front();
}

}  // namespace hosts
