// A held key's repeats. On X the server's are left out as Xlib reads them, since the
// host makes its own typematic: a press of a key that is down within a second of its
// last press. Real presses, releases and every other event stay as they came. The
// typematic's own stop at the key's release, however late the program looks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/window/display_wait.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/window_host.h"
#include "hosts/window/window_signals.h"
#include "hosts/window/x_repeats.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/in_process_window.h"
#include "support/xvfb.h"

// After the test support, whose names Xlib's macros would otherwise take.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using testing_support::InProcessDisplay;
using testing_support::VirtualDisplay;
using Clock = std::chrono::steady_clock;

struct SentEvent {
  int type;  // KeyPress, KeyRelease, FocusIn or FocusOut
  unsigned keycode;
  Time time;
};

struct SentCase {
  const char* what;
  std::vector<SentEvent> sent;
  std::vector<int> kept;  // which of them the window reads, in order
  bool through = false;
};

TEST(WindowRepeats, APressOfAKeyThatIsDownWithinASecondIsLeftOut) {
  if (!testing_support::HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  VirtualDisplay display(320, 200, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  const Time Wraps = 0xFFFFFF00u;
  const SentCase cases[] = {
      {"a key held, repeating, then let go",
       {{KeyPress, 38, 100}, {KeyPress, 38, 760}, {KeyPress, 38, 800}, {KeyRelease, 38, 820}},
       {0, 3}},
      {"let go and pressed again",
       {{KeyPress, 38, 100}, {KeyRelease, 38, 150}, {KeyPress, 38, 160}},
       {0, 1, 2}},
      {"two keys down, one repeating",
       {{KeyPress, 38, 100}, {KeyPress, 39, 110}, {KeyPress, 38, 140}, {KeyPress, 39, 900}},
       {0, 1}},
      {"a press long after the last, its release never heard",
       {{KeyPress, 38, 100}, {KeyPress, 38, 1200}},
       {0, 1}},
      {"the keyboard lost and back between",
       {{KeyPress, 38, 100},
        {FocusOut, 0, 0},
        {KeyPress, 38, 150},
        {FocusIn, 0, 0},
        {KeyPress, 38, 200}},
       {0, 1, 2, 3, 4}},
      {"the server's clock going round", {{KeyPress, 38, Wraps}, {KeyPress, 38, 0x10}}, {0}},
      {"typing, where repeats type", {{KeyPress, 38, 100}, {KeyPress, 38, 760}}, {0, 1}, true},
  };
  for (const SentCase& c : cases) {
    // The window's own connection, as SDL's would be, and a second that sends to it.
    Display* x = XOpenDisplay(display.Name().c_str());
    Display* sender = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    ASSERT_NE(sender, nullptr);
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XSync(x, False);
    hosts::LeaveOutRepeats(x);
    hosts::LetRepeatsThrough(c.through);
    for (const SentEvent& sent : c.sent) {
      XEvent event{};
      event.type = sent.type;
      if (sent.type == KeyPress || sent.type == KeyRelease) {
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(sender);
        event.xkey.keycode = sent.keycode;
        event.xkey.time = sent.time;
        event.xkey.same_screen = True;
      } else {
        event.xfocus.window = window;
        event.xfocus.mode = NotifyNormal;
        event.xfocus.detail = NotifyNonlinear;
      }
      // Sent with no mask, an event goes to the window's maker.
      ASSERT_NE(XSendEvent(sender, window, False, 0, &event), 0);
    }
    XSync(sender, False);
    XSync(x, False);
    std::vector<int> kept;
    std::vector<bool> taken(c.sent.size(), false);
    while (XPending(x) > 0) {
      XEvent event;
      XNextEvent(x, &event);
      for (std::size_t i = 0; i < c.sent.size(); ++i) {
        const SentEvent& sent = c.sent[i];
        const bool key = event.type == KeyPress || event.type == KeyRelease;
        if (taken[i] || event.type != sent.type ||
            (key && (event.xkey.keycode != sent.keycode || event.xkey.time != sent.time))) {
          continue;
        }
        taken[i] = true;
        kept.push_back(int(i));
        break;
      }
    }
    EXPECT_EQ(kept, c.kept) << c.what;
    XCloseDisplay(sender);
    XCloseDisplay(x);
  }
  hosts::LetRepeatsThrough(false);
}

struct KeyEvents {
  int presses = 0, repeats = 0, releases = 0;
  std::string seen;  // what came, for a failure's message
};

// Takes what the window gets for `duration`, as the host does: SDL's pump whenever
// the display has something.
void Take(hosts::DisplayWait& wait, Clock::duration duration, KeyEvents* keys) {
  const auto until = Clock::now() + duration;
  while (Clock::now() < until) {
    wait.Wait(Clock::now() + std::chrono::milliseconds(20));
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) continue;
      if (event.key.keysym.scancode != SDL_SCANCODE_A) continue;
      if (event.type == SDL_KEYUP) {
        ++keys->releases;
      } else {
        ++(event.key.repeat ? keys->repeats : keys->presses);
      }
      keys->seen += std::string(event.type == SDL_KEYUP ? " up"
                                : event.key.repeat      ? " again"
                                                        : " down") +
                    "@" + std::to_string(event.key.timestamp);
    }
  }
}

TEST(WindowRepeats, AHeldKeyReachesSdlOnceDownAndOnceUpWhileNothingIsTyped) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(640, 480, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  InProcessDisplay in_process(display.Name());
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
  Take(wait, std::chrono::milliseconds(300), &settling);

  // The server's repeats begin after 660 ms, 25 a second.
  auto hold = [&] {
    KeyEvents keys;
    testing_support::RunTool(display, {"xdotool", "keydown", "a"});
    Take(wait, std::chrono::milliseconds(1500), &keys);
    testing_support::RunTool(display, {"xdotool", "keyup", "a"});
    Take(wait, std::chrono::milliseconds(300), &keys);
    return keys;
  };
  const KeyEvents held = hold();
  EXPECT_EQ(held.presses, 1) << held.seen;
  EXPECT_EQ(held.repeats, 0) << held.seen;
  EXPECT_EQ(held.releases, 1) << held.seen;

  // In the prompt they come through, for SDL to mark.
  hosts::LetRepeatsThrough(true);
  const KeyEvents typing = hold();
  hosts::LetRepeatsThrough(false);
  EXPECT_EQ(typing.presses, 1) << typing.seen;
  EXPECT_GT(typing.repeats, 5) << typing.seen;
  EXPECT_EQ(typing.releases, 1) << typing.seen;

  KeyEvents typed;
  testing_support::RunTool(display, {"xdotool", "key", "--delay", "15", "a", "a", "a"});
  Take(wait, std::chrono::milliseconds(300), &typed);
  EXPECT_EQ(typed.presses, 3) << typed.seen;
  EXPECT_EQ(typed.repeats, 0) << typed.seen;
  EXPECT_EQ(typed.releases, 3) << typed.seen;
  SDL_DestroyWindow(window);
}

// A program busy for longer than the typematic's delay, after it took a key that was
// let go meanwhile, gets no repeat of it: the release waits unread on the connection,
// and is read before a repeat is made.
TEST(WindowRepeats, AKeyLetGoWhileTheProgramWasBusyIsNotRepeated) {
  if (const std::string missing = testing_support::MissingXTool(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  VirtualDisplay display(1280, 1024, false);
  if (!display.Problem().empty()) GTEST_SKIP() << display.Problem();
  InProcessDisplay in_process(display.Name());
  hosts::Conveniences conveniences;
  conveniences.resume = false;
  conveniences.reader_keys = false;
  conveniences.mouse = false;
  hosts::WindowHost host(nullptr, conveniences);
  machine::AttachHost(&host);
  machine::PowerOn();
  const std::string id = testing_support::WindowTitled(display, "KESH Magazine");
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(testing_support::RunTool(display, {"xdotool", "windowfocus", "--sync", id}).status, 0);

  constexpr std::uint8_t PgDn = 0x51, X = 0x2D;
  testing_support::RunTool(display, {"xdotool", "keydown", "Next"});
  EXPECT_EQ(machine::ReadKey(), PgDn);
  testing_support::RunTool(display, {"xdotool", "keyup", "Next"});
  // The program draws a page, say, for longer than the half second before a repeat.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    testing_support::RunTool(display, {"xdotool", "key", "x"});
  });
  const std::uint8_t next = machine::ReadKey();
  later.join();
  EXPECT_EQ(next, X) << "PgDn repeated after its release";
  machine::AttachHost(nullptr);
}

}  // namespace
