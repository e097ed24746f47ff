// The five-key access sequence at the menu: which key strings open the game's
// briefing and where the progress stands otherwise.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

using testing_support::RunScript;

struct Case {
  const char* keys;
  bool opens;    // the briefing is on the screen afterwards
  int progress;  // SequenceProgress when it does not
};

// After the keys, V leaves the briefing (or is one more key at the menu) and Esc ends.
void Check(const Case& c) {
  auto run = RunScript(std::string(c.keys) + " snap:after v esc");
  const auto& json = run["after"].json;
  EXPECT_EQ(run.status, 0) << c.keys;
  EXPECT_EQ(json["where"], c.opens ? "briefing" : "menu") << c.keys;
  EXPECT_EQ(json["menu"]["SequenceProgress"], c.opens ? 0 : c.progress) << c.keys;
}

TEST(AccessSequence, FollowsTheProgressTable) {
  const Case cases[] = {
      {"v i r u s", true, 0},
      {"v", false, 1},
      {"v i", false, 2},
      {"v i r", false, 3},
      {"v i r u", false, 4},
      // A breaking key only resets; it is not tried again as key 1.
      {"v v i r u s", false, 0},
      {"v v v i r u s", true, 0},
      {"v i r u v", false, 0},
      {"i r u s", false, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(AccessSequence, MenuKeysBetweenTheKeysDoNotBreakIt) {
  const Case cases[] = {
      {"v left i right r up u down s", true, 0},
      {"v i enter r u s", true, 0},  // Enter on a missing article repaints and goes on
      {"v 0x4B i 0x50 r u s", true, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(AccessSequence, AnyOtherKeyBetweenTheKeysBreaksIt) {
  for (const char* other :
       {"x", "1", "space", "pgdn", "f1", "tab", "home", "pgup", "kp5", "backspace"}) {
    Check({(std::string("v i ") + other + " r u s").c_str(), false, 0});
  }
}

TEST(AccessSequence, CaseAndShiftKeysMakeNoDifference) {
  const Case cases[] = {
      {"V I R U S", true, 0},
      {"shift+v shift+i shift+r shift+u shift+s", true, 0},
      {"ctrl+v alt+i ctrl+r alt+u shift+s", true, 0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(AccessSequence, AfterTheGameHandsBackTheProgressIsZero) {
  auto run = RunScript("right down v i r u s v snap:back i r u s snap:again esc");
  EXPECT_EQ(run["back"].json["where"], "menu");
  EXPECT_EQ(run["back"].json["menu"]["SequenceProgress"], 0);
  EXPECT_EQ(run["back"].json["menu"]["CurrentCategory"], 2);
  EXPECT_EQ(run["back"].json["menu"]["CurrentItem"][1], 2);
  EXPECT_EQ(run["again"].json["where"], "menu");
}

TEST(AccessSequence, EscAtAnyProgressEndsAtOnce) {
  for (const char* keys : {"esc", "v esc", "v i esc", "v i r esc", "v i r u esc"}) {
    auto run = RunScript(std::string(keys) + " x");
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_EQ(run["final"].json["where"], "exited") << keys;
  }
}

}  // namespace
