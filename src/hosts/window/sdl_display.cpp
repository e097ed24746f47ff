#include "hosts/window/sdl_display.h"

#include <SDL_opengl.h>

#include <cstring>
#include <stdexcept>

#include "hosts/common/icon.h"
#include "hosts/window/picture_layout.h"

namespace hosts {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// Whether the renderer draws through a GL that runs on the processor (Mesa's
// llvmpipe and softpipe, as on a virtual machine or a remote desktop). SDL's own
// software renderer needs a fifth of the processor time there.
bool DrawsOnSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const GLubyte* (*)(GLenum);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get_string ? get_string(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(text, software) != nullptr) return true;
  }
  return false;
}

// The desktop shows the program's own icon for its window.
void SetIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(kesh::IconPixels), kesh::IconSize, kesh::IconSize, 32,
      kesh::IconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool StartVideo(std::string* why) {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // Only the desktops the environment names are tried, so that a missing one is
  // not probed (and complained about) on the terminal.
  if (chosen == nullptr)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (why != nullptr) *why = std::string("cannot open the display: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                         std::strcmp(driver, "dummy") == 0;
  if (invisible &&
      (chosen == nullptr || driver == nullptr || SDL_strcasecmp(chosen, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    if (why != nullptr) *why = "cannot open the display: no desktop answers";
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

SdlDisplay::SdlDisplay(const std::string& title) {
  SDL_Rect desktop{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &desktop);
  int width = 0, height = 0;
  DefaultWindowSize(desktop.w, desktop.h, &width, &height);
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) Fail("cannot open a window");
  SetIcon(window_.get());
  SDL_SetWindowMinimumSize(window_.get(), 320, 240);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_) Fail("cannot draw in the window");
  // Unless the user chose a renderer, a software GL gives way to SDL's software
  // renderer, drawing straight into the window's shared memory.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && DrawsOnSoftwareGl(renderer_.get())) {
    renderer_.reset();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) Fail("cannot draw in the window");
  }
  targets_ = SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;
}

SdlDisplay::~SdlDisplay() {
  // Textures go before their renderer, the renderer before its window.
  enlarged_.texture.reset();
  picture_.texture.reset();
  renderer_.reset();
  window_.reset();
}

std::uint32_t SdlDisplay::WindowId() const {
  return SDL_GetWindowID(window_.get());
}

SDL_Texture* SdlDisplay::Sized(SizedTexture& sized, int width, int height, int access) {
  if (!sized.texture || sized.width != width || sized.height != height) {
    sized.texture.reset(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24, access, width, height));
    if (!sized.texture) Fail("cannot make a texture");
    sized.width = width;
    sized.height = height;
  }
  return sized.texture.get();
}

void SdlDisplay::Show(const machine::Picture& picture) {
  SDL_Renderer* renderer = renderer_.get();
  SDL_Texture* source = Sized(picture_, picture.width, picture.height, SDL_TEXTUREACCESS_STREAMING);
  SDL_UpdateTexture(source, nullptr, picture.rgb, picture.width * 3);

  int out_width = 0, out_height = 0;
  SDL_GetRendererOutputSize(renderer, &out_width, &out_height);
  const PictureLayout layout = LayOutPicture(picture.width, picture.height, out_width, out_height);
  const SDL_Rect shown{layout.x, layout.y, layout.width, layout.height};

  SDL_Texture* drawn = source;
  const int enlarged_width = picture.width * layout.repeat_x;
  const int enlarged_height = picture.height * layout.repeat_y;
  if (targets_ && (layout.repeat_x > 1 || layout.repeat_y > 1)) {
    SDL_Texture* enlarged =
        Sized(enlarged_, enlarged_width, enlarged_height, SDL_TEXTUREACCESS_TARGET);
    SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer, enlarged);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    drawn = enlarged;
  }
  const bool exact = layout.width == (drawn == source ? picture.width : enlarged_width) &&
                     layout.height == (drawn == source ? picture.height : enlarged_height);
  SDL_SetTextureScaleMode(drawn, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);

  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, drawn, nullptr, &shown);
  SDL_RenderPresent(renderer);
}

void SdlDisplay::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlDisplay::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_.get(), title.c_str());
}

}  // namespace hosts
