// The direction a keyboard host presses again once Fire is let go: the one held last,
// whatever else was pressed and let go meanwhile.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/held_course.h"

namespace {

// Set-1 make codes, from a PC keyboard's table.
constexpr std::uint8_t Up = 0x48, Right = 0x4D, Left = 0x4B, PgDn = 0x51, Space = 0x39, A = 0x1E,
                       Esc = 0x01;

struct Event {
  bool press;
  std::uint8_t make_code;
};

TEST(HeldCourse, FireLetGoGivesBackTheDirectionHeldLast) {
  struct Case {
    const char* what;
    std::vector<Event> before;  // then Space is let go
    std::optional<std::uint8_t> again;
  } cases[] = {
      {"nothing held", {{true, Space}}, std::nullopt},
      {"Right held", {{true, Right}, {true, Space}}, Right},
      {"Right let go before Fire", {{true, Right}, {true, Space}, {false, Right}}, std::nullopt},
      {"the later of two", {{true, Right}, {true, Up}, {true, Space}}, Up},
      {"the later let go", {{true, Right}, {true, Up}, {false, Up}, {true, Space}}, Right},
      {"pressed again comes last",
       {{true, Right}, {true, Up}, {true, Right}, {true, Space}},
       Right},
      {"a diagonal", {{true, PgDn}, {true, Space}}, PgDn},
      {"not a direction", {{true, A}, {true, Esc}, {true, Space}}, std::nullopt},
  };
  for (const Case& c : cases) {
    hosts::HeldCourse course;
    for (const Event& e : c.before) {
      if (e.press) {
        course.Press(e.make_code, 0);
      } else {
        EXPECT_FALSE(course.Release(e.make_code)) << c.what;
      }
    }
    const std::optional<hosts::HeldCourse::Key> again = course.Release(Space);
    ASSERT_EQ(again.has_value(), c.again.has_value()) << c.what;
    if (again) {
      EXPECT_EQ(again->make_code, *c.again) << c.what;
    }
  }
}

TEST(HeldCourse, KeepsTheCharacterAndForgetsAllAtOnce) {
  hosts::HeldCourse course;
  course.Press(Left, '4');  // the keypad's 4 with Num Lock on
  ASSERT_TRUE(course.Release(Space));
  EXPECT_EQ(course.Release(Space)->character, '4');
  course.Clear();
  EXPECT_FALSE(course.Release(Space));
}

}  // namespace
