#include "hosts/window/sdl_display.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "hosts/files/icon.h"
#include "hosts/window/gpu_check.h"
#include "hosts/window/picture_layout.h"
#include "hosts/window/renderer_painter.h"
#include "hosts/window/surface_painter.h"
#include "hosts/window/window_title.h"
#include "hosts/window/x_painter.h"

namespace hosts {
namespace {

// The desktop shows the program's own icon for its window.
void SetIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(kesh::IconPixels), kesh::IconSize, kesh::IconSize, 32,
      kesh::IconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// SDL's own words name its drivers; the reader is told what to do instead.
std::string NoWindow() {
  const char* display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool named = (display != nullptr && *display) || (wayland != nullptr && *wayland);
  return std::string("could not open a window: ") +
         (named ? "no desktop answers" : "no desktop is named (DISPLAY or WAYLAND_DISPLAY)") +
         "; kesh --terminal runs in this terminal";
}

}  // namespace

bool StartVideo(std::string* why) {
  // Without a session bus, the library's D-Bus would start one for the display (and
  // leave its daemon running), or try to: a reader has nothing to say on a bus it
  // had to bring up itself, so it asks for none.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  // The window takes keys by their scan codes and never composed text, so X's input
  // method is given no server and no compose sequences: parsing the locale's table
  // alone would take longer than the rest of the library's start.
  ::setenv("XMODIFIERS", "@im=none", 1);
  ::setenv("XCOMPOSEFILE", "/dev/null", 1);
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // Only the desktops the environment names are tried, so that a missing one is
  // not probed (and complained about) on the terminal.
  if (chosen == nullptr)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why != nullptr) *why = NoWindow();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0;
  if (invisible &&
      (chosen == nullptr || driver == nullptr || SDL_strcasecmp(chosen, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    if (why != nullptr) *why = NoWindow();
    return false;
  }
  return true;
}

SdlVideo::SdlVideo() {
  // A reader left open at the menu should not keep the screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  std::string why;
  if (!StartVideo(&why)) throw std::runtime_error(why);
}

SdlVideo::~SdlVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

SdlDisplay::SdlDisplay(const std::string& title, Scale scale) {
  SDL_Rect desktop{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &desktop);
  int width = 0, height = 0;
  DefaultWindowSize(desktop.w, desktop.h, &width, &height);
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  SetIcon(window_.get());
  SDL_SetWindowMinimumSize(window_.get(), 320, 240);
  full_screen_ = std::make_unique<FullScreen>(window_.get());
  if (ChooseDrawing(window_.get()) == Drawing::Renderer) {
    try {
      auto renderer = std::make_unique<RendererPainter>(window_.get(), scale);
      // A renderer that turns out to draw on the processor, even one the user named,
      // gives way to the host's own drawing, which costs far less.
      if (!renderer->DrawsOnProcessor()) painter_ = std::move(renderer);
    } catch (const std::runtime_error&) {
      // A GPU that will not draw: the host draws instead.
    }
  }
  // On X the host sends its pixels itself, without waiting for the server; a screen
  // of other pixels, or another desktop, takes SDL's window memory.
  if (!painter_) painter_ = XPainter::For(window_.get(), scale);
  if (!painter_) painter_ = std::make_unique<SurfacePainter>(window_.get(), scale);
}

SdlDisplay::~SdlDisplay() {
  painter_.reset();  // before its window
}

void SdlDisplay::ToggleFullscreen() {
  full_screen_->Toggle();
}

void SdlDisplay::SettleFullScreen() {
  full_screen_->Settle();
}

void SdlDisplay::SetTitle(const std::string& title) {
  SetWindowTitle(window_.get(), title);
}

}  // namespace hosts
