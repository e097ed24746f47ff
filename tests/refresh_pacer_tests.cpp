// The hosts' refresh pacing: the VGA's refresh deadlines and what a stall does to them.
#include <gtest/gtest.h>

#include "hosts/common/refresh_pacer.h"

namespace {

using hosts::RefreshPacer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const Clock::time_point Start = Clock::time_point() + std::chrono::hours(1);

// The end of refresh n in nanoseconds, from 800 dots by 449 lines at 25.175 MHz.
std::int64_t ExactEnd(std::uint64_t n) {
  const unsigned __int128 dots = static_cast<unsigned __int128>(n) * 800 * 449 * 1'000'000'000;
  return static_cast<std::int64_t>(dots / 25'175'000);
}

TEST(RefreshPacer, DeadlinesAreExactMultiplesOfTheRefreshPeriod) {
  const RefreshPacer clock(Start);
  for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{700},
                          std::uint64_t{1007}, std::uint64_t{70'086}, std::uint64_t{252'000'000},
                          std::uint64_t{600'000'000'000}}) {
    EXPECT_EQ(nanoseconds(clock.Deadline(n) - Start).count(), ExactEnd(n)) << n;
  }
  // 25,175,000 refreshes are 800 x 449 seconds to the nanosecond: no drift.
  EXPECT_EQ(clock.Deadline(25'175'000) - Start, std::chrono::seconds(800 * 449));
  for (std::uint64_t n = 1; n < 5000; ++n) {
    const auto period = clock.Deadline(n) - clock.Deadline(n - 1);
    EXPECT_TRUE(period == nanoseconds(14'268'123) || period == nanoseconds(14'268'124)) << n;
  }
}

TEST(RefreshPacer, CountsTheRefreshesThatHaveCome) {
  RefreshPacer clock(Start);
  EXPECT_EQ(clock.Next(), 1u);
  EXPECT_EQ(clock.Due(Start), 0u);
  EXPECT_EQ(clock.Due(clock.Deadline(1) - nanoseconds(1)), 0u);
  EXPECT_EQ(clock.Due(clock.Deadline(1)), 1u);
  EXPECT_EQ(clock.Due(clock.Deadline(70) + nanoseconds(5)), 70u);
  clock.Pass(70);
  EXPECT_EQ(clock.Due(clock.Deadline(70) + nanoseconds(5)), 0u);
  EXPECT_EQ(clock.Due(clock.Deadline(1'000'000)), 1'000'000u - 70u);
  // After a stall the next refresh is the first still to come.
  clock.SkipTo(clock.Deadline(500) + milliseconds(1));
  EXPECT_EQ(clock.Next(), 501u);
  EXPECT_GT(clock.NextDeadline(), clock.Deadline(500) + milliseconds(1));
}

TEST(RefreshPacer, AStallOfMoreThanFourRefreshesIsLetGo) {
  struct Case {
    std::uint64_t late_by;  // refreshes due when the wait begins
    std::uint64_t next;     // the refresh the wait then waits for
  };
  const Case cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 6}, {700, 701}};
  for (const Case& c : cases) {
    RefreshPacer pacer(Start);
    pacer.CatchUp(pacer.Deadline(c.late_by) + nanoseconds(1));
    EXPECT_EQ(pacer.Next(), c.next) << c.late_by;
  }
}

}  // namespace

// A host's sleep to a deadline: none once it has come, and never longer than what
// is left, split into whole seconds and the nanoseconds under one.
TEST(RefreshPacer, TheTimeUntilADeadlineIsWhatIsLeftOfIt) {
  using Clock = hosts::RefreshPacer::Clock;
  timespec left{-1, -1};
  EXPECT_FALSE(hosts::TimeUntil(Clock::now(), &left));
  EXPECT_FALSE(hosts::TimeUntil(Clock::now() - std::chrono::seconds(1), &left));
  EXPECT_EQ(left.tv_sec, -1) << "left untouched";
  const auto asked = std::chrono::milliseconds(2500);
  ASSERT_TRUE(hosts::TimeUntil(Clock::now() + asked, &left));
  EXPECT_EQ(left.tv_sec, 2);
  EXPECT_GE(left.tv_nsec, 0);
  EXPECT_LE(left.tv_nsec, 500'000'000);
  EXPECT_GT(left.tv_nsec, 400'000'000);
}
