// The window host's clocks: the VGA's refresh deadlines and the keyboard's typematic.
#include <gtest/gtest.h>

#include "hosts/window/refresh_clock.h"
#include "hosts/window/typematic.h"

namespace {

using hosts::RefreshClock;
using hosts::Typematic;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Checks two time-driven classes by handing them made-up instants, so nothing sleeps and the
// results do not depend on the machine's speed. RefreshClock is held to deadlines worked out here
// in whole numbers, then to its count of refreshes due as some are passed or skipped. Typematic is
// pressed, released and polled at chosen offsets from one shared start.
const Clock::time_point Start = Clock::time_point() + std::chrono::hours(1);

// The end of refresh n in nanoseconds, from 800 dots by 449 lines at 25.175 MHz.
std::int64_t ExactEnd(std::uint64_t n) {
  // The product outgrows 64 bits once n passes about 51,000. The quotient still fits: the largest
  // n tried gives about 8.56e18 ns, under the signed limit of 9.22e18.
  const unsigned __int128 dots = static_cast<unsigned __int128>(n) * 800 * 449 * 1'000'000'000;
  return static_cast<std::int64_t>(dots / 25'175'000);
}

TEST(WindowRefreshClock, DeadlinesAreExactMultiplesOfTheRefreshPeriod) {
  const RefreshClock clock(Start);
  for (std::uint64_t n : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{700},
                          std::uint64_t{1007}, std::uint64_t{70'086}, std::uint64_t{252'000'000},
                          std::uint64_t{600'000'000'000}}) {
    EXPECT_EQ(nanoseconds(clock.Deadline(n) - Start).count(), ExactEnd(n)) << n;
  }
  // 25,175,000 refreshes are 800 x 449 seconds to the nanosecond: no drift.
  EXPECT_EQ(clock.Deadline(25'175'000) - Start, std::chrono::seconds(800 * 449));
  // A refresh lasts about 14,268,123.138 ns, so deadlines cut to whole nanoseconds lie 14,268,123
  // apart and now and then one more.
  for (std::uint64_t n = 1; n < 5000; ++n) {
    const auto period = clock.Deadline(n) - clock.Deadline(n - 1);
    EXPECT_TRUE(period == nanoseconds(14'268'123) || period == nanoseconds(14'268'124)) << n;
  }
}

TEST(WindowRefreshClock, CountsTheRefreshesThatHaveCome) {
  RefreshClock clock(Start);
  EXPECT_EQ(clock.Next(), 1u);
  // Refresh 0 ends at the start itself and is not counted as due.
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

TEST(WindowTypematic, RepeatsTheLastKeyAfterHalfASecondThenElevenTimesASecond) {
  Typematic typematic;
  EXPECT_FALSE(typematic.NextRepeat());
  typematic.Press({0x48, 0}, Start);
  EXPECT_EQ(*typematic.NextRepeat(), Start + milliseconds(500));
  EXPECT_FALSE(typematic.TakeDue(Start + milliseconds(499)));
  // Taken as the keyboard sends them, for ten seconds.
  int repeats = 0;
  for (auto now = Start; now < Start + std::chrono::seconds(10); now += milliseconds(1)) {
    if (auto key = typematic.TakeDue(now)) {
      EXPECT_EQ(key->make_code, 0x48);
      ++repeats;
    }
  }
  // 9.5 s of repeats at 10.9 a second, the first at 0.5 s.
  EXPECT_EQ(repeats, 1 + 9'500'000 / 91'743);
}

TEST(WindowTypematic, TheNewestKeyTakesOverAndOnlyItsReleaseStopsIt) {
  Typematic typematic;
  typematic.Press({0x1E, 'a'}, Start);
  typematic.Press({0x30, 'b'}, Start + milliseconds(100));
  typematic.Release(0x1E);
  // The second press was at 100 ms, so its half second ends exactly here.
  const auto key = typematic.TakeDue(Start + milliseconds(600));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->make_code, 0x30);
  EXPECT_EQ(key->character, 'b');
  typematic.Release(0x30);
  EXPECT_FALSE(typematic.NextRepeat());
  EXPECT_FALSE(typematic.TakeDue(Start + std::chrono::seconds(5)));
}

TEST(WindowTypematic, AKeyboardNobodyReadSendsNoBurst) {
  Typematic typematic;
  typematic.Press({0x39, ' '}, Start);
  const auto late = Start + std::chrono::seconds(3);
  // By 3 s, 28 repeats would have come due, yet one is handed out and the next is timed from its
  // taking.
  EXPECT_TRUE(typematic.TakeDue(late));
  EXPECT_FALSE(typematic.TakeDue(late));
  EXPECT_EQ(*typematic.NextRepeat(), late + Typematic::Period);
}

}  // namespace
