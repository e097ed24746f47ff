// What the window adds for a reader, on a virtual X display: the keys of each screen
// in the title, clicks and the wheel, the pager's reader keys, and a picture that
// fills the screen. Everything it does stands for keys, so each screen is compared
// with a headless run of the keys written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/menu_shape.h"
#include "hosts/common/hints.h"
#include "hosts/common/issue_search.h"
#include "hosts/common/key_names.h"
#include "hosts/common/key_tap.h"
#include "hosts/common/line_keys.h"
#include "machine/display.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

using testing_support::Area;
using testing_support::Capture;
using testing_support::KeshWindow;
using testing_support::Size;
using testing_support::VirtualDisplay;
using testing_support::WaitUntilShown;

// Drives the real program in a window on a virtual display, with xdotool as the reader's hands,
// and compares what appears with pictures from headless runs. For input, the expected picture
// comes from playing an equivalent key script from the program's start; for sizes, it is the
// opening menu, looked for in a rectangle worked out by hand. Titles are polled, since the window
// answers events in its own time. Each test ends its sessions with Escape and expects an exit
// status of 0, so a session that strayed to another screen tends to show there too.
constexpr int WindowWidth = 1067, WindowHeight = 800;

// The picture a headless run of `keys` ends with.
std::unique_ptr<machine::Picture> AfterKeys(const std::string& keys) {
  // The status is not looked at: a script that stops on the screen to be compared runs out before
  // the program exits, and that does not give 0.
  int status = 0;
  auto pictures = testing_support::HeadlessPictures(keys + " snap:after", &status);
  return std::move(pictures["after"]);
}

// The middle of a text cell, in the default window's pixels.
std::vector<std::string> AtCell(int row, int column) {
  // The screen is 80 columns by 25 rows, so doubling both sides reaches the half cell without
  // fractions. Row 10, column 40 gives x = 81 * 1067 / 160 = 540 and y = 21 * 800 / 50 = 336. They
  // are strings because they go straight into an xdotool command.
  return {std::to_string((2 * column + 1) * WindowWidth / 160),
          std::to_string((2 * row + 1) * WindowHeight / 50)};
}

std::string Title(const VirtualDisplay& display, const KeshWindow& kesh) {
  std::string name =
      testing_support::RunTool(display, {"xdotool", "getwindowname", kesh.Window()}).out;
  // xdotool ends its answer with a newline, which would spoil an exact comparison.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::string WaitForTitle(const VirtualDisplay& display, const KeshWindow& kesh,
                         const std::string& wanted) {
  std::string title;
  for (int tries = 0; tries < 150; ++tries) {
    title = Title(display, kesh);
    if (title == wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return title;
}

// The window's title on `screen` with the default hints.
std::string DefaultTitle(view::Screen screen) {
  return "KESH Magazine #2 — " + std::string(hosts::Hint(screen, {false, true, true, true}));
}

// Types the way into the game and waits for the game's title; false if it never came.
bool EnterGame(const VirtualDisplay& display, const KeshWindow& kesh) {
  return kesh.Xdotool({"key", "--delay", "20", "v", "i", "r", "u", "s", "space"}) &&
         WaitForTitle(display, kesh, DefaultTitle(view::Screen::Game)) ==
             DefaultTitle(view::Screen::Game);
}

class WindowReading : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests need not check for the tools
    // themselves.
    if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
  // GoogleTest builds a new fixture for each test, so no files carry over between tests. The cases
  // looped over inside one test do share this folder.
  testing_support::TempDir home_;
};

TEST_F(WindowReading, TheTitleNamesTheKeysOfTheScreenTheReaderIsOn) {
  using hosts::Hint;
  using view::Screen;
  const std::string name = "KESH Magazine #2";
  const hosts::HintStyle all{false, true, true, true};
  const hosts::HintStyle exact{false, false, false};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    hosts::HintStyle style;
    bool hints;
  } cases[] = {
      {"by default", {}, all, true},
      {"--exact-keys: no click, no reader keys", {"--exact-keys"}, exact, true},
      {"--no-hints", {"--no-hints"}, all, false},
  };
  for (const Case& c : cases) {
    VirtualDisplay display(1280, 1024);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    KeshWindow kesh(display, home_.path(), c.args);
    ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
    auto title = [&](Screen screen) {
      return c.hints ? name + " — " + std::string(Hint(screen, c.style)) : name;
    };
    EXPECT_EQ(WaitForTitle(display, kesh, title(Screen::Menu)), title(Screen::Menu)) << c.what;
    kesh.Xdotool({"key", "Return"});
    EXPECT_EQ(WaitForTitle(display, kesh, title(Screen::Pager)), title(Screen::Pager)) << c.what;
    kesh.Xdotool({"key", "Escape", "v", "i", "r", "u", "s"});
    EXPECT_EQ(WaitForTitle(display, kesh, title(Screen::Briefing)), title(Screen::Briefing))
        << c.what;
    kesh.Xdotool({"key", "space"});
    EXPECT_EQ(WaitForTitle(display, kesh, title(Screen::Game)), title(Screen::Game)) << c.what;
    // The ship left where it starts is hit by the enemy's first shot, 154 frames in.
    const std::string hit = c.hints ? name + " — Hit. Esc leaves" : name;
    EXPECT_EQ(WaitForTitle(display, kesh, hit), hit) << c.what;
    kesh.Xdotool({"keydown", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kesh.Xdotool({"keyup", "Escape"});
    EXPECT_EQ(WaitForTitle(display, kesh, title(Screen::Menu)), title(Screen::Menu)) << c.what;
    kesh.Xdotool({"key", "Escape"});
    EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << c.what << ": " << kesh.Output();
  }
}

// Each thing the reader does with the mouse, after the ones before, and the keys it
// stands for, as a headless script.
TEST_F(WindowReading, ClicksAndTheWheelAreTheKeysTheyStandFor) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  KeshWindow kesh(display, home_.path());
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  const int misc = kesh::StripColumns * 2 + 4;  // a column of the third category's strip
  // The steps share one session, but each `keys` is a whole script from the start. It need only
  // end at the same picture: after the wheel goes two notches down and one up, 6 - 3 = 3 downs are
  // written. Likewise the click on the fifth item adds three downs and Enter, because the wheel
  // had already moved one item down.
  struct Step {
    const char* what;
    std::vector<std::string> xdotool;
    const char* keys;  // all the keys so far
  } steps[] = {
      {"a click on Misc", {"click", "1"}, "right right"},
      {"the wheel at the menu: one item a notch", {"click", "5"}, "right right down"},
      {"a click on Misc's fifth item opens it",
       {"click", "1"},
       "right right down down down down enter"},
      {"the wheel in the pager: three lines a notch",
       {"click", "5", "click", "5"},
       "right right down down down down enter down down down down down down"},
      {"and back up", {"click", "4"}, "right right down down down down enter down down down"},
      {"a click on the menu under the pager does nothing",
       {"click", "1"},
       "right right down down down down enter down down down"},
      {"the right button leaves the pager",
       {"click", "3"},
       "right right down down down down enter down down down esc"},
      {"a click on a blank slot selects it, and opening it fails quietly",
       {"click", "1"},
       "right right down down down down enter down down down esc up up enter"},
      {"the middle button at the menu does nothing",
       {"click", "2"},
       "right right down down down down enter down down down esc up up enter"},
  };
  // Where the pointer goes for each step, matched by index, so a step added or moved above needs
  // the same change here. The sixth place is an item's slot hidden under the open pager.
  const std::vector<std::vector<std::string>> places = {
      AtCell(kesh::CategoryRow, misc),
      AtCell(10, 40),
      AtCell(kesh::ItemAreaTopRow + 4, misc),
      AtCell(10, 40),
      AtCell(10, 40),
      AtCell(kesh::ItemAreaTopRow + 1, misc),
      AtCell(10, 40),
      AtCell(kesh::ItemAreaTopRow + 2, misc),
      AtCell(kesh::ItemAreaTopRow, misc),
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    // The move and the click go in one xdotool command, in that order, so the pointer is in place
    // before the button goes down.
    std::vector<std::string> command{"mousemove", "--window", kesh.Window(), places[i][0],
                                     places[i][1]};
    command.insert(command.end(), step.xdotool.begin(), step.xdotool.end());
    ASSERT_TRUE(kesh.Xdotool(command)) << step.what;
    // A step that should do nothing repeats the script before it, so any effect it had would show
    // as a different picture.
    EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(step.keys), {WindowWidth, WindowHeight},
                             {0, 0, WindowWidth, WindowHeight}),
              "")
        << step.what;
  }
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

// Reads the whole file unchanged; one that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pager's reader keys are the keys they stand for, in the window and in the
// record; with --exact-keys they, and the mouse, are the original's.
TEST_F(WindowReading, ReaderKeysInThePagerAndTheOriginalsWithExactKeys) {
  // Both cases get the same typing, and only its meaning differs. As reader keys, Space and f are
  // both PgDn, b is PgUp, G is End, g is Home and q is Esc, so the first case ends at the menu
  // while the second is still in the pager.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* keys;  // what the typed keys stand for
  } cases[] = {
      {"reader keys", {}, "enter down down pgdn pgdn pgup end up home esc"},
      {"--exact-keys", {"--exact-keys"}, "enter j j space f b shift+g k g q"},
  };
  for (const Case& c : cases) {
    VirtualDisplay display(1280, 1024);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    const std::string record_file = home_.path() + "/session.txt";
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--record", record_file});
    KeshWindow kesh(display, home_.path(), args);
    ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
    // xdotool types the capital G with Shift, hence shift+g in the script for exact keys.
    kesh.Xdotool(
        {"key", "--delay", "30", "Return", "j", "j", "space", "f", "b", "G", "k", "g", "q"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(c.keys), {WindowWidth, WindowHeight},
                             {0, 0, WindowWidth, WindowHeight}),
              "")
        << c.what;
    // The wheel and a click, too, are the original's with --exact-keys: nothing.
    kesh.Xdotool({"mousemove", "--window", kesh.Window(), "500", "300", "click", "5"});
    // The first case is back at the menu, where a notch of the wheel is one item, so a single down
    // is added.
    EXPECT_EQ(WaitUntilShown(display, kesh,
                             *AfterKeys(std::string(c.keys) + (c.args.empty() ? " down" : "")),
                             {WindowWidth, WindowHeight}, {0, 0, WindowWidth, WindowHeight}),
              "")
        << c.what;
    kesh.Xdotool({"key", "Escape"});
    if (!c.args.empty()) kesh.Xdotool({"key", "Escape"});  // the pager, then the menu
    // The exit has to come before the record is read, because the file takes its name only when
    // the session ends.
    ASSERT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << c.what << ": " << kesh.Output();
    // The record holds the keys the program received, and replays to the same end.
    const std::string record = ReadText(record_file);
    int status = -1;
    auto replayed = testing_support::HeadlessPictures(record, &status);
    EXPECT_EQ(status, 0) << c.what << "\n" << record;
    // Only reader keys are translated, so only this case can demand that the typed letters be
    // absent. Text after # is dropped first, so that a word in a note is not counted as a key.
    if (c.args.empty()) {
      std::vector<std::string> tokens;
      std::istringstream lines(record);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) tokens.push_back(word);
      }
      for (const char* typed : {"J", "K", "shift+G", "G", "B", "F", "Q", "Space"}) {
        EXPECT_EQ(std::count(tokens.begin(), tokens.end(), typed), 0) << typed << "\n" << record;
      }
      // One for Space and one for f.
      EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "PgDn"), 2) << record;
    }
  }
}

// The record's tokens, notes left out.
std::vector<std::string> Tokens(const std::string& record) {
  std::vector<std::string> tokens;
  std::istringstream lines(record);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    for (std::string word; words >> word;) tokens.push_back(word);
  }
  return tokens;
}

// F1 draws the keys over the picture until the next key, which does nothing else;
// the program sees neither. With --exact-keys F1 is the program's.
TEST_F(WindowReading, F1ShowsACardOfTheKeysUntilTheNextKey) {
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "--exact-keys" : "by default");
    VirtualDisplay display(1280, 1024);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    const std::string record_file = home_.path() + "/session.txt";
    std::vector<std::string> args{"--record", record_file};
    if (exact) args.push_back("--exact-keys");
    KeshWindow kesh(display, home_.path(), args);
    ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
    const Size window{WindowWidth, WindowHeight};
    const Area all{0, 0, WindowWidth, WindowHeight};
    ASSERT_EQ(WaitUntilShown(display, kesh, *AfterKeys(""), window, all), "");
    kesh.Xdotool({"key", "F1"});
    if (!exact) {
      // The card's blue ground (0000AA) fills the middle of the window, where the
      // menu has its logo.
      int blue = 0, pixels = 0;
      for (int tries = 0; tries < 100 && blue * 2 <= pixels; ++tries) {
        Capture shown;
        std::string error;
        ASSERT_TRUE(testing_support::CaptureWindow(display, kesh.Window(), &shown, &error))
            << error;
        blue = pixels = 0;
        for (int y = WindowHeight / 2 - 40; y < WindowHeight / 2 + 40; ++y) {
          for (int x = WindowWidth / 2 - 100; x < WindowWidth / 2 + 100; ++x) {
            const std::uint8_t* p = &shown.rgb[3 * (std::size_t(y) * shown.width + x)];
            blue += p[0] == 0 && p[1] == 0 && p[2] == 0xAA;
            ++pixels;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_GT(blue * 2, pixels) << "no card over the menu";
    }
    // Down closes the card and moves nothing; the next moves the highlight.
    kesh.Xdotool({"key", "Down"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(exact ? "down" : ""), window, all), "");
    kesh.Xdotool({"key", "Down"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(exact ? "down down" : "down"), window, all),
              "");
    kesh.Xdotool({"key", "Escape"});
    ASSERT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
    const std::string record = ReadText(record_file);
    const std::vector<std::string> tokens = Tokens(record);
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "down:F1"), exact ? 1 : 0) << record;
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "down:Down"), exact ? 2 : 1) << record;
  }
}

// F11 gives the largest 4:3 picture the screen holds; with --scale integer whole
// line repeats only. Without a window manager the window itself covers the screen,
// and the second F11 gives back its place and size.
TEST_F(WindowReading, FullScreenFillsTheScreenAtFourThreeWithOrWithoutAWindowManager) {
  using testing_support::Manager;
  struct Case {
    const char* what;
    Size screen;
    Manager manager;
    std::vector<std::string> args;
    Size window;  // before F11
    Area full;    // the picture at full screen
  } cases[] = {
      {"1920x1080", {1920, 1080}, Manager::Evilwm, {}, {1067, 800}, {240, 0, 1440, 1080}},
      {"1920x1080, --scale integer",
       {1920, 1080},
       Manager::Evilwm,
       {"--scale", "integer"},
       {1067, 800},
       {426, 140, 1067, 800}},
      {"1280x1024 without a window manager",
       {1280, 1024},
       Manager::None,
       {},
       {1067, 800},
       {0, 32, 1280, 960}},
      // The title bar twm keeps goes above the screen's top.
      {"1280x1024 under twm", {1280, 1024}, Manager::Twm, {}, {1067, 800}, {0, 32, 1280, 960}},
  };
  auto menu = AfterKeys("");
  for (const Case& c : cases) {
    VirtualDisplay display(c.screen.width, c.screen.height, c.manager);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    KeshWindow kesh(display, home_.path(), c.args);
    ASSERT_FALSE(kesh.Window().empty()) << c.what << ": " << kesh.Output();
    const Area windowed{0, 0, c.window.width, c.window.height};
    EXPECT_EQ(WaitUntilShown(display, kesh, *menu, c.window, windowed), "") << c.what;
    const std::string before =
        testing_support::RunTool(display, {"xdotool", "getwindowgeometry", kesh.Window()}).out;
    kesh.Xdotool({"key", "F11"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *menu, c.screen, c.full), "") << c.what;
    // And the window covers the screen from its top-left corner, nothing of it off
    // the screen.
    std::string corner;
    for (int tries = 0; tries < 30; ++tries) {
      const std::string info =
          testing_support::RunTool(display, {"xwininfo", "-id", kesh.Window()}).out;
      std::istringstream lines(info);
      corner.clear();
      for (std::string line; std::getline(lines, line);)
        if (line.find("Absolute upper-left") != std::string::npos)
          corner += line.substr(line.find(':') + 1) + ";";
      if (corner == "  0;  0;") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(corner, "  0;  0;") << c.what;
    kesh.Xdotool({"key", "F11"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *menu, c.window, windowed), "") << c.what;
    std::string after;
    for (int tries = 0; tries < 30 && after != before; ++tries) {
      after =
          testing_support::RunTool(display, {"xdotool", "getwindowgeometry", kesh.Window()}).out;
      if (after != before) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(after, before) << c.what << ": the window's place";
    kesh.Xdotool({"key", "Escape"});
    EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << c.what << ": " << kesh.Output();
  }
}

// Resizes the window to show both one and two repeats of the menu's 400 lines.
TEST_F(WindowReading, IntegerScalingKeepsWholeLineRepeats) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  KeshWindow kesh(display, home_.path(), {"--scale", "integer"});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  auto menu = AfterKeys("");
  // Two repeats would need 800 lines, so 700 leaves one: 533x400, placed at (800 - 533) / 2 = 133
  // and (700 - 400) / 2 = 150. --sync makes xdotool wait for the new size before the comparison
  // starts.
  kesh.Xdotool({"windowsize", "--sync", kesh.Window(), "800", "700"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *menu, {800, 700}, {133, 150, 533, 400}), "");
  // 900 lines hold two repeats and not three, so the picture stays 1067x800 with margins of 16 and
  // 50 instead of growing to fill the window.
  kesh.Xdotool({"windowsize", "--sync", kesh.Window(), "1100", "900"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *menu, {1100, 900}, {16, 50, 1067, 800}), "");
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

// Esc is the way out of play: typed after 700 taps that came at once, it leaves the
// game at once, and no more than a second's typing of the taps reaches the program.
// The record still replays the session.
TEST_F(WindowReading, InPlayEscPassesTheTapsThatWait) {
  using view::Screen;
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  const std::string record_file = home_.path() + "/session.txt";
  KeshWindow kesh(display, home_.path(), {"--record", record_file});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  ASSERT_TRUE(EnterGame(display, kesh)) << Title(display, kesh);

  std::vector<std::string> typed{"key", "--delay", "0"};
  for (int i = 0; i < 700; ++i) typed.push_back("z");
  typed.push_back("Escape");
  const auto typing_from = std::chrono::steady_clock::now();
  ASSERT_TRUE(kesh.Xdotool(typed));
  const auto typed_at = std::chrono::steady_clock::now();
  // The game takes a tap a refresh while they come; a second's typing waits besides.
  const auto typing =
      std::chrono::duration_cast<std::chrono::milliseconds>(typed_at - typing_from).count();
  const long most_taps = hosts::MostWaitingPresses + 8 + typing * 71 / 1000;
  EXPECT_EQ(WaitForTitle(display, kesh, DefaultTitle(Screen::Menu)), DefaultTitle(Screen::Menu));
  // Behind the 700 taps, at a refresh each, Esc would wait 10 s.
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - typed_at);
  EXPECT_LT(took.count(), 7000);

  ASSERT_TRUE(kesh.Xdotool({"key", "Escape"}));
  ASSERT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
  std::ifstream in(record_file);
  const std::string record((std::istreambuf_iterator<char>(in)), {});
  std::istringstream tokens(record);
  int taps = 0;
  for (std::string token; tokens >> token;) taps += token == "Z" || token == "down:Z";
  EXPECT_LE(taps, most_taps) << "typed in " << typing << " ms\n" << record;
  const auto replay = testing_support::RunKesh({"--headless", "--script", record_file});
  EXPECT_EQ(replay.status, 0) << replay.err << record;
}

// In play the window sleeps to each refresh by the clock: a key held there still
// reaches the game, and an ending signal still ends the run at once, with its status.
TEST_F(WindowReading, InPlayAHeldKeyMovesTheShipAndASignalEndsTheRun) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  const std::string record_file = home_.path() + "/session.txt";
  KeshWindow kesh(display, home_.path(), {"--record", record_file});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  ASSERT_TRUE(EnterGame(display, kesh)) << Title(display, kesh);
  ASSERT_TRUE(kesh.Xdotool({"keydown", "KP_Up"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  ASSERT_TRUE(kesh.Xdotool({"keyup", "KP_Up"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(kesh.Pid(), SIGTERM), 0);
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 128 + SIGTERM) << kesh.Output();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  signalled)
                .count(),
            2000);
  // The record ends in play; its replay has the ship moved by the held key.
  const std::string script = ReadText(record_file);
  const std::size_t held = script.find("down:Up");
  ASSERT_NE(held, std::string::npos) << script;
  const auto before =
      testing_support::RunScript(script.substr(0, held) + " snap:s", testing_support::RunOptions{});
  const auto after = testing_support::RunScript(script + " snap:s", testing_support::RunOptions{});
  ASSERT_EQ(after["s"].json["where"], "game") << script;
  EXPECT_NE(after["s"].json["game"]["PlayerRow"], before["s"].json["game"]["PlayerRow"]) << script;
}

}  // namespace

namespace {

// The pager's state and text memory after `keys` in the bundled issue.
testing_support::Snapshot BundledAfter(const std::string& keys) {
  testing_support::RunOptions options;
  options.directory = std::string(KESH_SOURCE_DIR) + "/issue";
  return testing_support::RunScript(keys + " snap:after", options)["after"];
}

std::string Tokens(const std::vector<std::uint8_t>& keys) {
  std::string out;
  for (std::uint8_t key : keys) out += " " + hosts::KeyName(key);
  return out;
}

}  // namespace

// The search's prompt and its count are in the title, the match is drawn in reverse
// over the program's picture, and everything else is the keys it stands for, which
// the record keeps and replays.
TEST_F(WindowReading, SearchFromTheMenuOpensTheFirstHitWithTheMatchDrawnInReverse) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  const std::string record_file = home_.path() + "/session.txt";
  KeshWindow kesh(display, home_.path(), {"--record", record_file});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  const std::string name = "KESH Magazine #2 — ";
  kesh.Xdotool({"key", "--delay", "30", "slash", "p", "a", "l"});
  EXPECT_EQ(WaitForTitle(display, kesh, name + "/pal"), name + "/pal");
  kesh.Xdotool({"key", "--delay", "30", "e", "t", "t", "e", "Return"});

  // The first "palette" of the issue is on line 16 of 1.3, counted from 0.
  const std::string issue = std::string(KESH_SOURCE_DIR) + "/issue";
  const auto hits = hosts::SearchIssue(
      [&](int c, int i, std::vector<std::uint8_t>* bytes) {
        return hosts::ReadArticleFile(issue, c, i, bytes);
      },
      U"palette");
  ASSERT_FALSE(hits.empty());
  ASSERT_EQ(hits[0].category, 1);
  ASSERT_EQ(hits[0].item, 3);
  const std::string count = "1/" + std::to_string(hits.size()) + " in 1.3";
  EXPECT_EQ(WaitForTitle(display, kesh, name + count), name + count);

  const auto opened = BundledAfter("down down enter");
  view::PagerLines pager{};
  pager.line_count = opened.json["pager"]["LineCount"];
  pager.top_line = opened.json["pager"]["TopLine"];
  pager.bottom_line = opened.json["pager"]["BottomLine"];
  const std::string keys =
      "down down enter" + Tokens(hosts::KeysToLine(pager, true, hits[0].match.line));
  const auto there = BundledAfter(keys);
  EXPECT_EQ(there.json["pager"]["TopLine"], hits[0].match.line);
  // The window shows the program's cells with the match's in reverse; the machine's
  // memory holds none of it.
  std::vector<std::uint8_t> lit = there.screen;
  const int first = 1 + hits[0].match.column;
  for (int c = first; c < first + hits[0].match.length; ++c) {
    std::uint8_t& attribute = lit[160 + 2 * c + 1];
    attribute = static_cast<std::uint8_t>((attribute & 0x0F) << 4 | attribute >> 4);
  }
  auto picture = std::make_unique<machine::Picture>();
  machine::RenderTextRows(lit.data(), *picture, 0, kesh::ScreenRows);
  const Size window{WindowWidth, WindowHeight};
  const Area all{0, 0, WindowWidth, WindowHeight};
  EXPECT_EQ(WaitUntilShown(display, kesh, *picture, window, all), "");
  // The next key takes the highlight away; x means nothing to the pager.
  kesh.Xdotool({"key", "x"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(keys), window, all), "");
  EXPECT_EQ(
      WaitForTitle(display, kesh,
                   name + std::string(hosts::Hint(view::Screen::Pager, {false, true, true, true}))),
      name + std::string(hosts::Hint(view::Screen::Pager, {false, true, true, true})));

  ::kill(kesh.Pid(), SIGTERM);
  kesh.Wait(std::chrono::seconds(10));
  int status = -1;
  auto replayed = testing_support::HeadlessPictures(ReadText(record_file), &status);
  ASSERT_TRUE(replayed["final"]);
  const auto expected = AfterKeys(keys);
  EXPECT_EQ(std::memcmp(replayed["final"]->rgb, expected->rgb, sizeof expected->rgb), 0)
      << ReadText(record_file);
}

TEST_F(WindowReading, OpenStartsInTheArticleWithTheLineAtTheTop) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  KeshWindow kesh(display, home_.path(), {"--open", "2.3:41"});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  const auto opened = BundledAfter("right down down enter");
  view::PagerLines pager{};
  pager.line_count = opened.json["pager"]["LineCount"];
  pager.bottom_line = opened.json["pager"]["BottomLine"];
  const std::string keys = "right down down enter" + Tokens(hosts::KeysToLine(pager, true, 40));
  EXPECT_EQ(BundledAfter(keys).json["pager"]["TopLine"], 40);
  EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys(keys), {WindowWidth, WindowHeight},
                           {0, 0, WindowWidth, WindowHeight}),
            "");
  kesh.Xdotool({"key", "--delay", "30", "Escape", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

// With no title to show it in, the prompt goes over the picture's bottom row, and the
// row comes back as the program drew it once the prompt closes.
TEST_F(WindowReading, WithoutHintsThePromptShowsOverTheBottomRow) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  KeshWindow kesh(display, home_.path(), {"--no-hints"});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  kesh.Xdotool({"key", "--delay", "30", "Return", "slash", "p", "a", "l"});
  std::vector<std::uint8_t> cells = BundledAfter("enter").screen;
  // Row 24: "/pal" and blanks, black on grey.
  const std::string prompt = "/pal";
  for (int c = 0; c < 80; ++c) {
    cells[160 * 24 + 2 * c] = c < static_cast<int>(prompt.size()) ? prompt[c] : ' ';
    cells[160 * 24 + 2 * c + 1] = 0x70;
  }
  auto picture = std::make_unique<machine::Picture>();
  machine::RenderTextRows(cells.data(), *picture, 0, kesh::ScreenRows);
  const Size window{WindowWidth, WindowHeight};
  const Area all{0, 0, WindowWidth, WindowHeight};
  EXPECT_EQ(WaitUntilShown(display, kesh, *picture, window, all), "");
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *AfterKeys("enter"), window, all), "");
  kesh.Xdotool({"key", "--delay", "30", "Escape", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

// A character no PC key types reaches the prompt as the desktop's text: é finds the
// byte the pager shows as é.
TEST_F(WindowReading, ThePromptTakesTheDesktopsTextBeyondAscii) {
  VirtualDisplay display(1280, 1024);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir issue;
  issue.Write("article.1_1", std::string("plain\r\ncaf\x82 au lait\r\n"));
  KeshWindow kesh(display, home_.path(), {issue.path()});
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();
  const std::string name = "KESH Magazine #2 — ";
  kesh.Xdotool({"key", "--delay", "30", "Return", "slash"});
  EXPECT_EQ(WaitForTitle(display, kesh, name + "/"), name + "/");
  kesh.Xdotool({"type", "--delay", "30", "café"});
  EXPECT_EQ(WaitForTitle(display, kesh, name + "/café"), name + "/café");
  kesh.Xdotool({"key", "Return"});
  EXPECT_EQ(WaitForTitle(display, kesh, name + "1/1"), name + "1/1");
  kesh.Xdotool({"key", "--delay", "30", "Escape", "Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}
