// The window host on a virtual X display: the program's screens as the headless
// host snapshots them, scaled into the window; fullscreen, screenshots and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hosts/files/png_file.h"
#include "support/headless.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Area;
using testing_support::Capture;
using testing_support::KeshWindow;
using testing_support::Size;
using testing_support::VirtualDisplay;
using testing_support::WaitUntilShown;

constexpr int ScreenWidth = 1280, ScreenHeight = 1024;

std::string WindowName(const VirtualDisplay& display, const KeshWindow& kesh) {
  return testing_support::RunTool(display, {"xdotool", "getwindowname", kesh.Window()}).out;
}

TEST(WindowDisplay, ShowsTheMachinesScreensScaledAndAnswersTheHostKeys) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(ScreenWidth, ScreenHeight);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  testing_support::TempDir home;
  fs::create_directories(home.path() + "/Pictures");

  int status = 0;
  auto expected = testing_support::HeadlessPictures(
      "snap:menu right down snap:moved enter pgdn snap:article esc snap:back", &status);
  ASSERT_EQ(expected.count("back"), 1u);

  KeshWindow kesh(display, home.path());
  ASSERT_FALSE(kesh.Window().empty()) << kesh.Output();

  // The default window on a 1280x1024 screen: 800 lines, twice the text's 400, at 4:3.
  const Size window{1067, 800};
  const Area whole{0, 0, 1067, 800};
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["menu"], window, whole), "");
  kesh.Xdotool({"key", "Right", "Down"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["moved"], window, whole), "");
  kesh.Xdotool({"key", "Return", "Next"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["article"], window, whole), "");
  kesh.Xdotool({"key", "Escape"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], window, whole), "");

  // A smaller window: the largest 4:3 picture in it, centred on black.
  kesh.Xdotool({"windowsize", "--sync", kesh.Window(), "800", "700"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], {800, 700}, {0, 50, 800, 600}), "");
  kesh.Xdotool({"windowsize", "--sync", kesh.Window(), "1067", "800"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], window, whole), "");

  // F11 fills the screen, Alt+Enter gives the window back; neither reaches the program.
  kesh.Xdotool({"key", "F11"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], {1280, 1024}, {0, 32, 1280, 960}), "");
  kesh.Xdotool({"key", "alt+Return"});
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], window, whole), "");

  // F12 saves what the machine shows into the pictures folder and says so in the title.
  kesh.Xdotool({"key", "F12"});
  std::string shot;
  for (int tries = 0; tries < 50 && shot.empty(); ++tries) {
    for (const auto& entry : fs::directory_iterator(home.path() + "/Pictures")) {
      if (entry.path().extension() == ".png" && entry.path().filename().string()[0] != '.') {
        shot = entry.path().string();
      }
    }
    if (shot.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(shot.empty()) << "no screenshot in " << home.path() << "/Pictures";
  EXPECT_EQ(fs::path(shot).filename().string().rfind("kesh-", 0), 0u) << shot;
  EXPECT_NE(WindowName(display, kesh).find(shot), std::string::npos) << WindowName(display, kesh);
  // At 4:3 as the window shows it, and large enough for crisp text.
  Capture saved;
  std::string error;
  ASSERT_TRUE(testing_support::ReadPngCapture(shot, &saved, &error)) << error;
  EXPECT_EQ(saved.width, 1600);
  EXPECT_EQ(saved.height, 1200);
  EXPECT_EQ(testing_support::CompareShown(saved, *expected["back"], {0, 0, 1600, 1200}), "");

  // The program still sits at the menu: none of those keys reached it.
  EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], window, whole), "");

  // Closing the window (evilwm's Ctrl+Alt+Esc) ends the program with status 0.
  kesh.Xdotool({"key", "ctrl+alt+Escape"});
  EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << kesh.Output();
}

// The picture comes out the same however the drawing is asked for: by the host into
// the window's memory (there is no GPU here), with SDL_RENDER_DRIVER=software, and
// with SDL_RENDER_DRIVER=opengl, whose GL on the processor gives way to the host's.
TEST(WindowDisplay, EitherWayOfDrawingShowsTheSameScreens) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  int status = 0;
  auto expected = testing_support::HeadlessPictures(
      "snap:menu right down snap:moved enter pgdn snap:article esc snap:back", &status);
  ASSERT_EQ(expected.count("back"), 1u);
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"the host's own drawing", {}},
      {"the host's own drawing, asked for", {{"SDL_RENDER_DRIVER", "software"}}},
      {"a GL on the processor, asked for", {{"SDL_RENDER_DRIVER", "opengl"}}},
  };
  for (const Case& c : cases) {
    VirtualDisplay display(ScreenWidth, ScreenHeight);
    if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
    testing_support::TempDir home;
    KeshWindow kesh(display, home.path(), {}, c.env);
    ASSERT_FALSE(kesh.Window().empty()) << c.what << ": " << kesh.Output();
    const Size window{1067, 800};
    const Area whole{0, 0, 1067, 800};
    EXPECT_EQ(WaitUntilShown(display, kesh, *expected["menu"], window, whole), "") << c.what;
    kesh.Xdotool({"key", "Right", "Down"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *expected["moved"], window, whole), "") << c.what;
    kesh.Xdotool({"key", "Return", "Next"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *expected["article"], window, whole), "") << c.what;
    kesh.Xdotool({"windowsize", "--sync", kesh.Window(), "800", "700"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *expected["article"], {800, 700}, {0, 50, 800, 600}),
              "")
        << c.what;
    kesh.Xdotool({"key", "Escape"});
    EXPECT_EQ(WaitUntilShown(display, kesh, *expected["back"], {800, 700}, {0, 50, 800, 600}), "")
        << c.what;
    kesh.Xdotool({"key", "Escape"});
    EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), 0) << c.what << ": " << kesh.Output();
  }
}

}  // namespace

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WindowDisplay, AWindowThatCannotOpenOrARecordThatCannotBeWrittenEndTheRunInOneLine) {
  testing_support::TempDir home;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--window"},
       1,
       "kesh: could not open a window: no desktop is named (DISPLAY or WAYLAND_DISPLAY); kesh "
       "--terminal runs in this terminal\n"},
      {{"--window", "--record", home.path() + "/no/such/folder/session.txt"},
       2,
       "kesh: cannot write the record"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{KESH_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string output = home.path() + "/output.txt";
    testing_support::Child kesh(argv,
                                {{"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", ""},
                                 {"SDL_VIDEODRIVER", "x11"},
                                 {"HOME", home.path()}},
                                home.path(), output);
    EXPECT_EQ(kesh.Wait(std::chrono::seconds(10)), c.status) << c.args.back();
    const std::string text = ReadFile(output);
    EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

// Without a session bus the library's D-Bus would run dbus-launch to bring one up
// for the display: a reader asks for none. The dbus-launch found on PATH here only
// notes that it ran.
TEST(WindowDisplay, BringsUpNoSessionBusWhereThereIsNone) {
  testing_support::TempDir home;
  const std::string bin = home.path() + "/bin", ran = home.path() + "/dbus-launch-ran";
  fs::create_directories(bin);
  {
    std::ofstream script(bin + "/dbus-launch");
    script << "#!/bin/sh\necho \"$@\" >" << ran << "\nexit 1\n";
  }
  fs::permissions(bin + "/dbus-launch", fs::perms::owner_all);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = bus != nullptr ? bus : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  {
    VirtualDisplay display(640, 480, false);
    ASSERT_TRUE(display.Problem().empty()) << display.Problem();
    const char* path = std::getenv("PATH");
    KeshWindow kesh(display, home.path(), {},
                    {{"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")}});
    EXPECT_FALSE(kesh.Window().empty()) << kesh.Output();
    EXPECT_FALSE(fs::exists(ran)) << ReadFile(ran);
  }
  if (bus != nullptr) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace
