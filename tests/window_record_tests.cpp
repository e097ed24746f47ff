// --record under a real window: a session of real X key events, replayed headless,
// passes through the same states. The screenshots F12 took are marked in the record,
// so the replay can take its own snapshots at the same moments.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hosts/files/png_file.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::Capture;
using testing_support::Child;
using testing_support::KeshWindow;
using testing_support::VirtualDisplay;

constexpr const char* ShotNote = "# F12 screenshot: ";

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The duel reads the keyboard's latch once a frame, as the original did, so a key
// there is held for a few frames, as a hand would.
void Hold(const KeshWindow& kesh, const char* key, int ms) {
  kesh.Xdotool({"keydown", key});
  Pause(ms);
  kesh.Xdotool({"keyup", key});
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Replay {
  std::string script;
  std::vector<std::string> shots;  // the screenshots' paths, in order
};

// The record with each screenshot note turned into snap:shotN, and a snapshot
// snap:frameK after every refresh between the notes `from_shot` and `from_shot + 1`.
Replay ForReplay(const std::string& record, std::size_t from_shot) {
  Replay replay;
  std::istringstream lines(record);
  std::string line;
  int frame = 0;
  while (std::getline(lines, line)) {
    if (line.rfind(ShotNote, 0) == 0) {
      replay.shots.push_back(line.substr(std::strlen(ShotNote)));
      replay.script += "snap:shot" + std::to_string(replay.shots.size()) + "\n";
      continue;
    }
    const bool every_frame = replay.shots.size() == from_shot;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word[0] == '#') break;
      if (every_frame && word.rfind("frames:", 0) == 0) {
        for (int n = std::stoi(word.substr(7)); n > 0; --n) {
          replay.script += "frames:1 snap:frame" + std::to_string(frame++) + " ";
        }
      } else {
        replay.script += word + " ";
      }
    }
    replay.script += "\n";
  }
  return replay;
}

TEST(WindowRecord, AReplayOfARecordedSessionPassesThroughTheSameStates) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir home;
  std::filesystem::create_directories(home.path() + "/Pictures");
  const std::string record_file = home.path() + "/session.txt";

  KeshWindow kesh(display, home.path(), {"--record", record_file});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();

  // An article, a page down, back to the menu.
  kesh.Xdotool({"key", "Right", "Down", "Return", "Next"});
  kesh.Xdotool({"key", "F12"});  // shot 1
  kesh.Xdotool({"key", "Escape", "v", "i", "r", "u", "s"});
  kesh.Xdotool({"key", "F12"});  // shot 2: the briefing
  // The duel: the keypad held and let go, shots fired.
  kesh.Xdotool({"key", "space"});
  Pause(150);
  Hold(kesh, "KP_Down", 300);
  kesh.Xdotool({"keydown", "KP_Right"});
  Pause(700);  // long enough for the typematic
  Hold(kesh, "space", 80);
  kesh.Xdotool({"keyup", "KP_Right"});
  Hold(kesh, "KP_Up", 200);
  Hold(kesh, "space", 80);
  kesh.Xdotool({"key", "space", "space"});  // quick taps: the game still sees each
  Pause(200);
  Capture game;
  std::string error;
  ASSERT_TRUE(testing_support::CaptureWindow(display, kesh.Window(), &game, &error)) << error;
  kesh.Xdotool({"key", "F12"});  // shot 3

  // Another window takes the keyboard while Left is held: the program sees Left let
  // go then, although the key comes up only later, in the other window.
  kesh.Xdotool({"keydown", "KP_Left"});
  Pause(200);
  Child other({"xlogo", "-geometry", "100x100+1170+910"}, {{"DISPLAY", display.Name()}});
  const testing_support::ToolRun logo =
      testing_support::RunTool(display, {"xdotool", "search", "--sync", "--name", "xlogo"});
  ASSERT_EQ(logo.status, 0);
  const std::string other_window = logo.out.substr(0, logo.out.find('\n'));
  kesh.Xdotool({"mousemove", "--window", other_window, "50", "50"});
  kesh.Xdotool({"windowfocus", "--sync", other_window});
  Pause(300);
  kesh.Xdotool({"keyup", "KP_Left"});
  kesh.Xdotool({"mousemove", "--window", kesh.Window(), "40", "40"});
  kesh.Xdotool({"windowfocus", "--sync", kesh.Window()});
  Pause(200);
  kesh.Xdotool({"key", "F12"});  // shot 4

  Hold(kesh, "Escape", 100);     // leaves the duel
  kesh.Xdotool({"key", "F12"});  // shot 5: the menu
  kesh.Xdotool({"key", "Escape"});
  ASSERT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output() << ReadText(record_file);

  const std::string record = ReadText(record_file);
  ASSERT_FALSE(record.empty());
  const std::size_t last_left = record.rfind("down:Left");
  ASSERT_NE(last_left, std::string::npos) << record;
  EXPECT_NE(record.find("up:Left", last_left), std::string::npos) << record;
  EXPECT_NE(record.find("down:Right frames:", record.find("down:Right")), std::string::npos)
      << "no repeat of the held key\n"
      << record;
  // Fire let go while Right is still held: Right goes down again, in the record too.
  const std::size_t fire_let_go = record.find("up:Space", record.find("down:Right"));
  ASSERT_NE(fire_let_go, std::string::npos) << record;
  EXPECT_LT(record.find("down:Right", fire_let_go), record.find("up:Right", fire_let_go)) << record;
  // In play a key's release comes a refresh after its press at the earliest, so no
  // Space is a tap, press and release in one wait.
  std::size_t taps = 0, presses = 0;
  std::istringstream words(record);
  for (std::string word; words >> word;) {
    taps += word == "Space";
    presses += word == "down:Space";
  }
  EXPECT_EQ(taps, 0u) << record;
  EXPECT_GE(presses, 4u) << record;

  const Replay replay = ForReplay(record, 2);
  ASSERT_EQ(replay.shots.size(), 5u) << record;
  int status = -1;
  auto pictures = testing_support::HeadlessPictures(replay.script, &status);
  EXPECT_EQ(status, 0) << "the replay did not end by the program's own exit";

  for (std::size_t i = 0; i < replay.shots.size(); ++i) {
    const std::string label = "shot" + std::to_string(i + 1);
    ASSERT_EQ(pictures.count(label), 1u) << label;
    Capture saved;
    ASSERT_TRUE(testing_support::ReadPngCapture(replay.shots[i], &saved, &error)) << error;
    ASSERT_EQ(saved.width, 1600) << label;
    ASSERT_EQ(saved.height, 1200) << label;
    const machine::Picture& snapshot = *pictures[label];
    if (snapshot.width != 320) {
      EXPECT_EQ(testing_support::CompareShown(saved, snapshot, {0, 0, 1600, 1200}), "") << label;
    } else {
      // Mode 13h's pixels are exactly five wide and six high there.
      std::string wrong;
      for (int y = 0; y < 1200 && wrong.empty(); ++y) {
        for (int x = 0; x < 1600 && wrong.empty(); ++x) {
          if (std::memcmp(&saved.rgb[3 * (std::size_t(y) * 1600 + x)],
                          &snapshot.rgb[3 * ((y / 6) * 320 + x / 5)], 3) != 0) {
            wrong = std::to_string(x) + "," + std::to_string(y);
          }
        }
      }
      EXPECT_EQ(wrong, "") << label;
    }
  }

  // The window showed one of the frames the replay went through, scaled.
  bool shown = false;
  std::string closest;
  for (const auto& [label, picture] : pictures) {
    if (label.rfind("frame", 0) != 0 || picture->width != 320) continue;
    const std::string difference = testing_support::CompareShown(game, *picture, {0, 0, 1067, 800});
    if (difference.empty()) {
      shown = true;
      break;
    }
    closest = difference;
  }
  EXPECT_TRUE(shown) << closest;
}

// The files in `folder` whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

TEST(WindowRecord, ASessionThatEndsAbnormallyLeavesItsRecordSoFarAndAnOldFileIsReplacedOnlyWhole) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  int status = -1;
  auto expected = testing_support::HeadlessPictures("right down enter pgdn snap:page", &status);
  ASSERT_EQ(expected.count("page"), 1u);
  constexpr const char* OldRecord = "# the record of an earlier session\n";

  enum class End { DisplayGone, Hangup, Killed };
  struct Case {
    const char* what;
    End end;
    int status;           // kesh's
    bool replaces;        // the record takes the file's name
    const char* message;  // what kesh says, if anything
  } cases[] = {
      {"the X server dies", End::DisplayGone, 1, true, "kesh: the display went away\n"},
      {"SIGHUP", End::Hangup, 128 + SIGHUP, true, ""},
      {"SIGKILL", End::Killed, 128 + SIGKILL, false, ""},
  };
  for (const Case& c : cases) {
    VirtualDisplay display(1280, 1024);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    testing_support::TempDir home;
    const std::string record_file = home.path() + "/session.txt";
    home.Write("session.txt", OldRecord);
    KeshWindow kesh(display, home.path(), {"--record", record_file});
    ASSERT_FALSE(kesh.Window().empty()) << c.what << ": " << kesh.Output();

    kesh.Xdotool({"key", "Right", "Down", "Return", "Next"});
    Capture shown;
    std::string difference = "never captured";
    for (int tries = 0; tries < 50 && !difference.empty(); ++tries) {
      std::string error;
      if (testing_support::CaptureWindow(display, kesh.Window(), &shown, &error)) {
        difference = testing_support::CompareShown(shown, *expected["page"], {0, 0, 1067, 800});
      }
      if (!difference.empty()) Pause(100);
    }
    ASSERT_EQ(difference, "") << c.what;
    Pause(300);  // refreshes go on at the page
    EXPECT_EQ(ReadText(record_file), OldRecord) << c.what << ": replaced while the session runs";

    if (c.end == End::DisplayGone) display.KillServer();
    if (c.end == End::Hangup) ::kill(kesh.Pid(), SIGHUP);
    if (c.end == End::Killed) ::kill(kesh.Pid(), SIGKILL);
    EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), c.status) << c.what << ": " << kesh.Output();
    if (c.message[0] != '\0') {
      EXPECT_EQ(kesh.Output(), c.message) << c.what;
    }

    const std::vector<std::string> left = FilesStartingWith(home.path(), ".session.txt.");
    std::string record;
    if (c.replaces) {
      EXPECT_TRUE(left.empty()) << c.what << ": a temporary file stayed";
      record = ReadText(record_file);
    } else {
      EXPECT_EQ(ReadText(record_file), OldRecord) << c.what;
      ASSERT_EQ(left.size(), 1u) << c.what << ": the record so far is not beside the file";
      record = ReadText(left[0]);
    }
    // The record replays to the page the window showed.
    auto replayed = testing_support::HeadlessPictures(record, &status);
    EXPECT_EQ(status, 3) << c.what << ": the replay should run out at the page\n" << record;
    ASSERT_EQ(replayed.count("final"), 1u) << c.what;
    EXPECT_EQ(
        std::memcmp(replayed["final"]->rgb, expected["page"]->rgb, sizeof expected["page"]->rgb), 0)
        << c.what << "\n"
        << record;
  }
}

}  // namespace
