/*
 * Sets the title through SDL, then on X replaces two window properties with the raw UTF-8 bytes;
 * SDL's call must come first or it would overwrite them.
 */
#include "hosts/window/window_title.h"

#include <SDL_syswm.h>

namespace hosts {

void SetWindowTitle(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* text = reinterpret_cast<const unsigned char*>(title.data());
  const int length = static_cast<int>(title.size());
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, name, False), utf8, 8,
                    PropModeReplace, text, length);
  }
  // Xlib buffers requests, so without this the new title could wait for later traffic.
  XFlush(display);
#endif
}

}  // namespace hosts
