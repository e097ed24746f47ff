#include "hosts/window/full_screen.h"

#include <SDL_syswm.h>

#include <vector>

namespace hosts {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The atoms of a window's 32-bit property, or none.
std::vector<Atom> AtomsOf(Display* display, Window window, const char* name, Atom type) {
  std::vector<Atom> atoms;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, name, False);
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type, &format,
                         &count, &left, &data) == Success &&
      actual_type == type && format == 32 && data != nullptr) {
    // Xlib hands back 32-bit properties as an array of longs, eight bytes each on 64-bit systems,
    // so the data is read as unsigned long.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    atoms.assign(values, values + count);
  }
  if (data != nullptr) XFree(data);
  return atoms;
}

// An EWMH manager names its check window on the root, and the full-screen state
// among what it supports.
bool X11ManagerMakesFullScreen(Display* display) {
  const Window root = DefaultRootWindow(display);
  const std::vector<Atom> check = AtomsOf(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return false;
  const std::vector<Atom> again =
      AtomsOf(display, Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (again.empty() || again[0] != check[0]) return false;  // a check window left behind
  const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  for (Atom supported : AtomsOf(display, root, "_NET_SUPPORTED", XA_ATOM)) {
    if (supported == full_screen) return true;
  }
  return false;
}
#endif

}  // namespace

bool ManagerMakesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // SDL checks the version filled in above before it answers. If it cannot, the work is left to
  // SDL's own full screen.
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return X11ManagerMakesFullScreen(info.info.x11.display);
#endif
  return true;  // a Wayland compositor always does
}

FullScreen::FullScreen(SDL_Window* window)
    : window_(window), by_manager_(ManagerMakesFullScreen(window)) {}

void FullScreen::Toggle() {
  if (by_manager_) {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (!on_) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
    Aim(screen, {windowed_.x, windowed_.y});
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
  } else {
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    Aim(windowed_, {x, y});
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  on_ = !on_;
}

void FullScreen::Aim(SDL_Rect target, SDL_Point now) {
  target_ = target;
  asked_ = {target.x, target.y};
  corrected_ = now;
  corrections_left_ = 3;
}

void FullScreen::Settle() {
  if (corrections_left_ == 0) return;
  int width = 0, height = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_GetWindowPosition(window_, &x, &y);
  // Not yet where the manager puts it: the size is the one asked for once it has
  // acted, and a move it has not acted on leaves the window where it was.
  if (width != target_.w || height != target_.h || (x == corrected_.x && y == corrected_.y) ||
      (x == target_.x && y == target_.y))
    return;
  --corrections_left_;
  corrected_ = {x, y};
  asked_ = {asked_.x - (x - target_.x), asked_.y - (y - target_.y)};
  SDL_SetWindowPosition(window_, asked_.x, asked_.y);
}

}  // namespace hosts
