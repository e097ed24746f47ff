// A held key's repeats on X: the window asks for them as a release and a press at
// the same time and takes such pairs out before SDL reads them, since the host makes
// its own typematic. Real releases and presses, and every other event, stay as they
// came.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/display_wait.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/window_signals.h"
#include "hosts/window/x_repeats.h"
#include "support/in_process_window.h"
#include "support/xvfb.h"

// After the test support, whose names Xlib's macros would otherwise take.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using testing_support::DisplayNamed;
using testing_support::LeaksIgnored;
using testing_support::VirtualDisplay;
using Clock = std::chrono::steady_clock;

struct QueuedEvent {
  int type;  // KeyPress, KeyRelease or MotionNotify
  unsigned keycode;
  Time time;
  Window window = 1;
};

struct QueueCase {
  const char* what;
  std::vector<QueuedEvent> queued;
  std::vector<int> left;  // which of them stay, in order
  int dropped;
};

TEST(WindowRepeats, OnlyAReleaseAndAPressOfOneKeyAtOneTimeLeaveTheQueue) {
  if (!testing_support::HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  VirtualDisplay display(320, 200, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  Display* x = XOpenDisplay(display.Name().c_str());
  ASSERT_NE(x, nullptr);
  const QueueCase cases[] = {
      {"a repeat", {{KeyRelease, 38, 100}, {KeyPress, 38, 100}}, {}, 1},
      {"a press held, then its repeats",
       {{KeyPress, 38, 50},
        {KeyRelease, 38, 700},
        {KeyPress, 38, 700},
        {KeyRelease, 38, 740},
        {KeyPress, 38, 740}},
       {0},
       2},
      {"pressed again a millisecond later",
       {{KeyRelease, 38, 100}, {KeyPress, 38, 101}},
       {0, 1},
       0},
      {"another key pressed as one is let go",
       {{KeyRelease, 38, 100}, {KeyPress, 39, 100}},
       {0, 1},
       0},
      {"something between them",
       {{KeyRelease, 38, 100}, {MotionNotify, 0, 100}, {KeyPress, 38, 100}},
       {0, 1, 2},
       0},
      {"a press, then its release", {{KeyPress, 38, 100}, {KeyRelease, 38, 100}}, {0, 1}, 0},
      {"a release last", {{KeyPress, 39, 90}, {KeyRelease, 38, 100}}, {0, 1}, 0},
      {"one key's release and press in another window",
       {{KeyRelease, 38, 100, 1}, {KeyPress, 38, 100, 2}},
       {0, 1},
       0},
      {"two keys' repeats among other events",
       {{MotionNotify, 0, 1},
        {KeyRelease, 38, 100},
        {KeyPress, 38, 100},
        {KeyPress, 40, 105},
        {KeyRelease, 40, 140},
        {KeyPress, 40, 140},
        {MotionNotify, 0, 2},
        {KeyRelease, 40, 150}},
       {0, 3, 6, 7},
       2},
  };
  for (const QueueCase& c : cases) {
    // Put back from the last, each goes before those already there.
    for (auto it = c.queued.rbegin(); it != c.queued.rend(); ++it) {
      XEvent event{};
      event.type = it->type;
      event.xany.display = x;
      event.xany.window = it->window;
      if (it->type == MotionNotify) {
        event.xmotion.time = it->time;
      } else {
        event.xkey.keycode = it->keycode;
        event.xkey.time = it->time;
      }
      XPutBackEvent(x, &event);
    }
    EXPECT_EQ(hosts::DropRepeatPairs(x), c.dropped) << c.what;
    std::vector<int> left;
    while (XEventsQueued(x, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      for (std::size_t i = 0; i < c.queued.size(); ++i) {
        const QueuedEvent& q = c.queued[i];
        const Time time = event.type == MotionNotify ? event.xmotion.time : event.xkey.time;
        if (event.type == q.type && time == q.time && event.xany.window == q.window &&
            (q.type == MotionNotify || event.xkey.keycode == q.keycode)) {
          left.push_back(int(i));
          break;
        }
      }
    }
    EXPECT_EQ(left, c.left) << c.what;
  }
  XCloseDisplay(x);
}

struct KeyEvents {
  int presses = 0, repeats = 0, releases = 0;
};

// Takes what the window gets for `duration`, as the host does: on each wake, the
// repeat pairs out first when `dropping`, then SDL's pump if anything is left.
void Take(hosts::DisplayWait& wait, bool dropping, Clock::duration duration, KeyEvents* keys) {
  const auto until = Clock::now() + duration;
  while (Clock::now() < until) {
    wait.Wait(Clock::now() + std::chrono::milliseconds(20));
    if (!dropping || wait.DropRepeats()) SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_A) {
        ++(event.key.repeat ? keys->repeats : keys->presses);
      } else if (event.type == SDL_KEYUP && event.key.keysym.scancode == SDL_SCANCODE_A) {
        ++keys->releases;
      }
    }
  }
}

TEST(WindowRepeats, AHeldKeyReachesSdlOnceDownAndOnceUpAndPressesAgainStayApart) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(640, 480, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  DisplayNamed named(display.Name());
  ::unsetenv("WAYLAND_DISPLAY");
  LeaksIgnored leaks_ignored;
  const hosts::WindowSignals signals;
  hosts::SdlVideo video;
  SDL_Window* window = SDL_CreateWindow("repeats", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  hosts::DisplayWait wait(window, signals);
  ASSERT_GE(wait.Connection(), 0);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
  const std::string id = std::to_string(info.info.x11.window);
  ASSERT_EQ(testing_support::RunTool(display, {"xdotool", "windowfocus", "--sync", id}).status, 0);
  KeyEvents settling;
  Take(wait, true, std::chrono::milliseconds(300), &settling);

  // The server's repeats begin after 660 ms, 25 a second.
  auto hold = [&](bool dropping) {
    KeyEvents keys;
    testing_support::RunTool(display, {"xdotool", "keydown", "a"});
    Take(wait, dropping, std::chrono::milliseconds(1500), &keys);
    testing_support::RunTool(display, {"xdotool", "keyup", "a"});
    Take(wait, dropping, std::chrono::milliseconds(300), &keys);
    return keys;
  };
  // Left to SDL, the pairs are repeats to it too: the key is never let go between.
  const KeyEvents left_to_sdl = hold(false);
  EXPECT_EQ(left_to_sdl.presses, 1);
  EXPECT_GT(left_to_sdl.repeats, 5) << "the server repeats a held key";
  EXPECT_EQ(left_to_sdl.releases, 1);

  const KeyEvents dropped = hold(true);
  EXPECT_EQ(dropped.presses, 1);
  EXPECT_EQ(dropped.repeats, 0);
  EXPECT_EQ(dropped.releases, 1);

  KeyEvents typed;
  testing_support::RunTool(display, {"xdotool", "key", "--delay", "15", "a", "a", "a"});
  Take(wait, true, std::chrono::milliseconds(300), &typed);
  EXPECT_EQ(typed.presses, 3);
  EXPECT_EQ(typed.repeats, 0);
  EXPECT_EQ(typed.releases, 3);
  SDL_DestroyWindow(window);
}

}  // namespace
