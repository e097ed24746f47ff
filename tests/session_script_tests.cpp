// --record's scripts: the names they give keys, how they lay out events and
// refreshes, and that the headless host replays them into the same end.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>

#include "app/run_program.h"
#include "hosts/common/key_names.h"
#include "hosts/common/session_script.h"
#include "hosts/files/snapshot.h"
#include "hosts/headless/script.h"
#include "machine/host.h"
#include "support/headless.h"

namespace {

using hosts::KeyToken;
using hosts::SessionRecord;

TEST(WindowRecordScript, EveryKeyNameGivesBackItsMakeCodeAndCharacter) {
  using machine::Shift;
  for (int make = 0x01; make <= 0x7F; ++make) {
    for (Shift shift : {Shift::None, Shift::Shift, Shift::Ctrl, Shift::Alt}) {
      const std::uint8_t character = machine::BiosCharacter(static_cast<std::uint8_t>(make), shift);
      const std::string token = KeyToken(static_cast<std::uint8_t>(make), character);
      std::uint8_t parsed_make = 0, parsed_character = 0;
      ASSERT_TRUE(hosts::ParseKeyName(token, &parsed_make, &parsed_character)) << token;
      EXPECT_EQ(parsed_make, make) << token;
      EXPECT_EQ(parsed_character, character) << token;
    }
  }
  EXPECT_EQ(KeyToken(0x01, 0x1B), "Esc");
  EXPECT_EQ(KeyToken(0x1E, 'A'), "shift+A");
  EXPECT_EQ(KeyToken(0x48, '8'), "shift+Up");
  EXPECT_EQ(KeyToken(0x37, '*'), "0x37");
}

struct Event {
  enum Kind { Press, Release, Note } kind;
  std::uint8_t make;
  std::uint8_t character;
  std::uint64_t refreshes;
  std::uint64_t wait;
};

std::string ScriptOf(const std::vector<Event>& events, std::uint64_t final_refreshes) {
  SessionRecord record;
  for (const Event& e : events) {
    if (e.kind == Event::Press) record.Press(e.make, e.character, e.refreshes, e.wait);
    if (e.kind == Event::Release) record.Release(e.make, e.refreshes, e.wait);
    if (e.kind == Event::Note) record.Note("a note", e.refreshes);
  }
  const std::string script = record.Script(final_refreshes);
  return script.substr(script.find('\n') + 1);  // past the heading comment
}

TEST(WindowRecordScript, LaysOutKeysBetweenTheirRefreshes) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::uint64_t final_refreshes;
    const char* script;
  } cases[] = {
      {"a press and release in one wait are a tap",
       {{Event::Press, 0x1C, 0x0D, 0, 1}, {Event::Release, 0x1C, 0, 0, 1}},
       0,
       "Enter\n"},
      {"in two waits they stay apart",
       {{Event::Press, 0x1C, 0x0D, 0, 1}, {Event::Release, 0x1C, 0, 0, 2}},
       0,
       "down:Enter up:Enter\n"},
      {"refreshes come between, and after the last key",
       {{Event::Press, 0x48, 0, 3, 1}, {Event::Release, 0x48, 0, 10, 9}},
       12,
       "frames:3 down:Up frames:7 up:Up frames:2\n"},
      {"a refresh between press and release in one wait splits the tap",
       {{Event::Press, 0x39, ' ', 0, 4}, {Event::Release, 0x39, 0, 1, 4}},
       1,
       "down:Space frames:1 up:Space\n"},
      {"the character picks the shift prefix",
       {{Event::Press, 0x2F, 'V', 0, 1},
        {Event::Press, 0x2F, 'v', 0, 2},
        {Event::Press, 0x2F, 0x16, 0, 3}},
       0,
       "down:shift+V down:V down:ctrl+V\n"},
      {"long waits take several frames tokens",
       {{Event::Press, 0x01, 0x1B, 25'000'001, 1}},
       25'000'001,
       "frames:10000000 frames:10000000 frames:5000001 down:Esc\n"},
      {"notes stand on lines of their own",
       {{Event::Press, 0x50, 0, 0, 1}, {Event::Note, 0, 0, 2, 0}, {Event::Release, 0x50, 0, 2, 3}},
       2,
       "down:Down frames:2\n# a note\nup:Down\n"},
  };
  for (const Case& c : cases) {
    const std::string script = ScriptOf(c.events, c.final_refreshes);
    EXPECT_EQ(script, c.script) << c.what;
    hosts::ScriptError error;
    hosts::Script::Parse(script, &error);
    EXPECT_EQ(error.message, "") << c.what;
  }
}

TEST(WindowRecordScript, PiecesTakenAsTheSessionGoesHoldBackOnlyWhatMayStillChange) {
  SessionRecord record;
  std::string file = record.TakeSettled(0, 0);
  EXPECT_EQ(file, "# A recorded kesh session; replay it with: kesh --headless --script FILE\n");
  file.clear();
  record.Press(0x1C, 0x0D, 5, 1);
  // Its release may still come in this wait and make it a tap; refreshes after it wait too.
  file += record.TakeSettled(1, 8);
  EXPECT_EQ(file, "frames:5");
  record.Release(0x1C, 5, 1);
  file += record.TakeSettled(1, 8);
  EXPECT_EQ(file, "frames:5 Enter frames:3");
  record.Press(0x50, 0, 9, 2);
  file += record.TakeSettled(3, 12);  // a later wait: the press stays a press
  EXPECT_EQ(file, "frames:5 Enter frames:3 frames:1 down:Down frames:3");
  record.Note("a note", 12);
  file += record.TakeRest(20);
  EXPECT_EQ(file, "frames:5 Enter frames:3 frames:1 down:Down frames:3\n# a note\nframes:8\n");
}

// Random sessions handed to the machine the way the window host hands them: events
// only in the program's waits and one at a time, a wait for a key ending at the
// first key queued, a retrace wait ending at one refresh, refreshes going on while
// the program waits for a key.
class RandomWindow : public machine::Host {
 public:
  RandomWindow(unsigned seed, SessionRecord& record)
      : random_(seed), record_(record), to_the_duel_(seed % 2 == 0) {}

  void AwaitKey() override {
    ++waits_;
    pieces += record_.TakeSettled(waits_, machine::Refreshes());
    for (;;) {
      if (pending_.empty()) Happen();
      if (Chance(4)) Refreshes(Pick(200));
      Deliver();
      if (machine::KeyAvailable()) return;
    }
  }

  void AwaitRetrace() override {
    ++waits_;
    if (Chance(50)) pieces += record_.TakeSettled(waits_, machine::Refreshes());
    if (Chance(3)) Happen();
    while (!pending_.empty()) Deliver();
    machine::RefreshPassed();
  }

  void Shutdown(const machine::ProgramEnd& end) override {
    final_json = hosts::SnapshotJson(end.by_program);
    final_refreshes = machine::Refreshes();
  }

  std::string final_json;
  std::uint64_t final_refreshes = 0;
  std::string pieces;  // the script as a file written during the session holds it

 private:
  struct Key {
    bool press;
    std::uint8_t make;
    std::uint8_t character;
  };

  bool Chance(int one_in) { return Pick(one_in) == 0; }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  void Refreshes(int n) {
    for (int i = 0; i < n; ++i) machine::RefreshPassed();
  }

  // Something the user does: a key goes down or comes up. Half the sessions start
  // with the access sequence, for the duel. Esc only at the end, where it is pressed
  // again and again until the program has gone.
  void Happen() {
    static constexpr std::uint8_t Keys[] = {0x48, 0x50, 0x4B, 0x4D, 0x49, 0x51, 0x47, 0x4F, 0x1C,
                                            0x39, 0x2F, 0x17, 0x13, 0x16, 0x1F, 0x4C, 0x1E};
    static constexpr std::uint8_t Sequence[] = {0x2F, 0x17, 0x13, 0x16, 0x1F, 0x39};
    if (to_the_duel_ && typed_ < 2 * sizeof Sequence) {
      pending_.push_back({typed_ % 2 == 0, Sequence[typed_ / 2], 0});
      ++typed_;
      return;
    }
    if (waits_ > 400) {
      pending_.push_back({!down_, 0x01, 0x1B});
      down_ = !down_;
      return;
    }
    const std::uint8_t make = Keys[Pick(sizeof Keys)];
    const auto shift = static_cast<machine::Shift>(Pick(4));
    pending_.push_back({Pick(3) != 0, make, machine::BiosCharacter(make, shift)});
  }

  void Deliver() {
    const Key key = pending_.front();
    pending_.pop_front();
    if (key.press) {
      machine::KeyPress(key.make, key.character);
      record_.Press(key.make, key.character, machine::Refreshes(), waits_);
    } else {
      machine::KeyRelease(key.make);
      record_.Release(key.make, machine::Refreshes(), waits_);
    }
  }

  std::mt19937 random_;
  SessionRecord& record_;
  std::deque<Key> pending_;
  std::uint64_t waits_ = 0;
  bool down_ = false;
  bool to_the_duel_;
  std::size_t typed_ = 0;
};

TEST(WindowRecordScript, RandomSessionsReplayHeadlessToTheSameEnd) {
  const std::string issue = std::string(KESH_SOURCE_DIR) + "/issue";
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SessionRecord record;
    RandomWindow window(seed, record);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(issue);
    const int status = app::RunProgram(window, true);
    std::filesystem::current_path(before);
    const std::vector<std::uint8_t> screen(machine::TextScreen, machine::TextScreen + 4000);
    const std::vector<std::uint8_t> frame(machine::GraphicsFrame, machine::GraphicsFrame + 65536);

    // The whole script, and the pieces taken as the session went.
    const std::string whole = record.Script(window.final_refreshes);
    const std::string pieces = window.pieces + record.TakeRest(window.final_refreshes);
    EXPECT_NE(pieces.find("frames:"), std::string::npos);
    for (const std::string* script : {&whole, &pieces}) {
      testing_support::RunOptions options;
      options.directory = issue;
      const testing_support::RunResult replay = testing_support::RunScript(*script, options);
      const std::string what =
          "seed " + std::to_string(seed) + (script == &whole ? "" : ", in pieces");
      EXPECT_EQ(replay.status, status) << what;
      EXPECT_EQ(replay["final"].json, nlohmann::json::parse(window.final_json)) << what;
      EXPECT_EQ(replay["final"].screen, screen) << what;
      EXPECT_EQ(replay["final"].frame, frame) << what;
    }
  }
}

}  // namespace
