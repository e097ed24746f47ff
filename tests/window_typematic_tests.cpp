// The window's keyboard typematic: repeats of the last key held.
#include <gtest/gtest.h>

#include "hosts/window/typematic.h"

namespace {

using hosts::Typematic;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Feeds a Typematic hand-made times, offsets from one fixed Start, so that no test waits on the
// real clock.
const Clock::time_point Start = Clock::time_point() + std::chrono::hours(1);

TEST(WindowTypematic, RepeatsTheLastKeyAfterHalfASecondThenElevenTimesASecond) {
  Typematic typematic;
  EXPECT_FALSE(typematic.NextRepeat());
  typematic.Press({0x48, 0}, Start);
  EXPECT_EQ(*typematic.NextRepeat(), Start + milliseconds(500));
  // One millisecond short of the delay must give nothing, which pins the first repeat to 500 ms
  // exactly.
  EXPECT_FALSE(typematic.TakeDue(Start + milliseconds(499)));
  // Taken as the keyboard sends them, for ten seconds.
  int repeats = 0;
  // Polling runs in 1 ms steps: 9,500,000 / 91,743 gives 103 whole periods, so with the first
  // repeat 104 are expected.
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
  // The older key comes up while the newer is held; b, pressed at 100 ms, still falls due at 600
  // ms.
  typematic.Release(0x1E);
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
  // The poll comes 2.5 s overdue, yet yields one repeat, and the next is counted from that poll.
  const auto late = Start + std::chrono::seconds(3);
  EXPECT_TRUE(typematic.TakeDue(late));
  EXPECT_FALSE(typematic.TakeDue(late));
  EXPECT_EQ(*typematic.NextRepeat(), late + Typematic::Period);
}

}  // namespace
