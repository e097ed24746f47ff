// The time from a program's start to the first picture it shows in a window, as the
// X server sees it: the tool watches the server's top-level windows for drawing
// (the DAMAGE extension), and takes the first moment a window holds more than one
// colour. It runs one program once and prints the milliseconds, for a script that
// interleaves programs and runs (bench/compare_first_picture.sh).
//
//   first_picture PROGRAM [ARGUMENT...]   (on the display in DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

// A window that went away between its drawing and our look at it is not an error.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// Whether the window shows more than one colour.
bool ShowsAPicture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool picture = false;
  for (int y = 0; y < attributes.height && !picture; y += 2) {
    for (int x = 0; x < attributes.width && !picture; x += 2) {
      picture = XGetPixel(image, x, y) != first;
    }
  }
  XDestroyImage(image);
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_picture PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_picture: cannot open the display\n");
    return 1;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "first_picture: the server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  std::map<Window, Damage> watched;
  Clock::time_point last_drawing{};
  bool drawn = false;
  const Clock::time_point give_up = start + std::chrono::seconds(20);
  double milliseconds = -1;
  while (Clock::now() < give_up) {
    if (XPending(display) == 0) {
      // The drawing that came is looked at once no more is waiting.
      if (drawn) {
        drawn = false;
        bool picture = false;
        for (const auto& [window, damage] : watched)
          picture = picture || ShowsAPicture(display, window);
        if (picture) {
          milliseconds = std::chrono::duration<double, std::milli>(last_drawing - start).count();
          break;
        }
      }
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
      const Window window = event.xcreatewindow.window;
      watched[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
    } else if (event.type == DestroyNotify) {
      watched.erase(event.xdestroywindow.window);
    } else if (event.type == damage_event + XDamageNotify) {
      const auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
      last_drawing = Clock::now();
      drawn = true;
      XDamageSubtract(display, notify->damage, None, None);
    }
  }
  // Asked to end, then made to: an emulator may not listen.
  kill(child, SIGTERM);
  for (int i = 0; i < 100 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(10'000);
  if (waitpid(child, nullptr, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  XCloseDisplay(display);
  if (milliseconds < 0) {
    std::fprintf(stderr, "first_picture: no picture within 20 s\n");
    return 1;
  }
  std::printf("%.2f\n", milliseconds);
  return 0;
}
