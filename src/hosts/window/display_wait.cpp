/*
 * Looks up the descriptor of the window's X or Wayland connection once, at construction, and later
 * sleeps on it through the shared WindowSignals. Both waits look in SDL's queue first, since an
 * event already taken off the connection would not end a sleep on it. A descriptor of -1 makes
 * Wait fall back on SDL's timed wait, and a null x_display_ makes WaitForTime the same as Wait.
 */
#include "hosts/window/display_wait.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cerrno>

#include "hosts/common/refresh_pacer.h"
#include "hosts/window/x_repeats.h"

namespace hosts {
namespace {

// Wayland's library is already loaded by SDL, privately; its own handle reaches it.
int WaylandConnection(wl_display* display) {
  // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process,
  // and the dlclose below drops just that reference.
  void* library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return -1;
  using GetFd = int (*)(wl_display*);
  const auto get_fd = reinterpret_cast<GetFd>(::dlsym(library, "wl_display_get_fd"));
  const int fd = get_fd != nullptr ? get_fd(display) : -1;
  ::dlclose(library);
  return fd;
}

int ConnectionOf(SDL_Window* window, void** x_display) {
  SDL_SysWMinfo info;
  // SDL checks this version to know the layout of info, so it is set before the query.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return -1;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
      *x_display = info.info.x11.display;
      return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    case SDL_SYSWM_WAYLAND:
      return WaylandConnection(info.info.wl.display);
#endif
    default:
      return -1;
  }
}

}  // namespace

DisplayWait::DisplayWait(SDL_Window* window, const WindowSignals& signals) : signals_(signals) {
  fd_ = ConnectionOf(window, &x_display_);
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x_display_ != nullptr) LeaveOutRepeats(static_cast<Display*>(x_display_));
#endif
}

bool DisplayWait::LibraryHoldsEvents(bool awaited_answer) const {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (x_display_ != nullptr) {
    return XEventsQueued(static_cast<Display*>(x_display_),
                         awaited_answer ? QueuedAfterReading : QueuedAlready) > 0;
  }
#else
  (void)awaited_answer;
#endif
  return true;
}

bool DisplayWait::Wait(std::optional<Clock::time_point> until) {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  timespec timeout{};
  if (until && !TimeUntil(*until, &timeout)) return false;
  if (fd_ < 0) {
    // Rounded up to whole milliseconds: 0.3 ms left becomes 1, not 0, which would not sleep at
    // all. -1 waits without a limit.
    const long ms = until ? timeout.tv_sec * 1000 + (timeout.tv_nsec + 999'999) / 1'000'000 : -1;
    signals_.Letting([ms] { SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); });
    return true;
  }
  return signals_.Wait(fd_, until ? &timeout : nullptr);
}

bool DisplayWait::WaitForTime(Clock::time_point until) {
  if (x_display_ == nullptr) return Wait(until);
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
  // No descriptor to watch: the signals and the time alone end the sleep.
  if (timespec timeout{}; TimeUntil(until, &timeout)) signals_.Wait(-1, &timeout);
  return LibraryHoldsEvents(true);
}

}  // namespace hosts
