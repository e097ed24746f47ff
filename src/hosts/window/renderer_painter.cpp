/*
 * Paints the picture through SDL's renderer in two steps. Paint uploads the changed pixels to a
 * streaming texture, has the GPU repeat them into a larger target texture where that is supported,
 * and then scales the result into the laid-out area of a cleared window. Both textures are kept
 * between paints and made again when the sizes they depend on change. Failures to create the
 * renderer or a texture are thrown with SDL's reason.
 */
#include "hosts/window/renderer_painter.h"

#include <SDL_opengl.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "hosts/window/picture_layout.h"

namespace hosts {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

RendererPainter::RendererPainter(SDL_Window* window, Scale scale) : scale_(scale) {
  renderer_.reset(SDL_CreateRenderer(window, -1, 0));
  if (!renderer_) Fail("cannot draw in the window");
  targets_ = SDL_RenderTargetSupported(renderer_.get()) == SDL_TRUE;
}

bool RendererPainter::DrawsOnProcessor() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_.get(), &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  // The prefix covers SDL's "opengl", "opengles" and "opengles2" drivers; for others there is no
  // GL to ask for a name.
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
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

RendererPainter::~RendererPainter() {
  // Textures go before their renderer.
  enlarged_.reset();
  picture_.reset();
}

void RendererPainter::Paint(const ShownPicture& shown, bool everything) {
  SDL_Renderer* renderer = renderer_.get();
  const int width = shown.Width(), height = shown.Height();
  // DeviceLost empties picture_, so a lost device comes through here too. The new texture holds
  // nothing yet, hence the full upload, and the enlarged copy goes with the old one.
  if (!picture_ || width != picture_width_ || height != picture_height_) {
    picture_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!picture_) Fail("cannot make a texture");
    picture_width_ = width;
    picture_height_ = height;
    enlarged_.reset();
    everything = true;
  }
  // Only the changed rows go to the GPU.
  const int pitch = width * 4;
  if (everything || shown.ChangedWhole()) {
    SDL_UpdateTexture(picture_.get(), nullptr, shown.Pixels(), pitch);
  } else {
    if (shown.Changes().empty()) return;
    for (const PixelRect& change : shown.Changes()) {
      const SDL_Rect rect{change.x, change.y, change.width, change.height};
      // Points at the change's first pixel, while the pitch stays that of a whole picture row, so
      // that each following row is found.
      SDL_UpdateTexture(picture_.get(), &rect,
                        shown.Pixels() + std::size_t(change.y) * width + change.x, pitch);
    }
  }

  int out_width = 0, out_height = 0;
  SDL_GetRendererOutputSize(renderer, &out_width, &out_height);
  area_ = LayOutPicture(width, height, out_width, out_height, scale_);
  const SDL_Rect shown_area{area_.x, area_.y, area_.width, area_.height};

  // Whole repeats up to at least the shown size, then smoothed down to it.
  const int repeat_x = std::max(1, (area_.width + width - 1) / width);
  // Rounded up: a 640x400 picture shown at 1280x960 gets 2 repeats across and (960 + 399) / 400 =
  // 3 down, so 1280x1200 is smoothed down to 960 lines. The lower bound of 1 covers an empty area.
  const int repeat_y = std::max(1, (area_.height + height - 1) / height);
  SDL_Texture* drawn = picture_.get();
  if (targets_ && (repeat_x > 1 || repeat_y > 1)) {
    if (!enlarged_ || enlarged_width_ != width * repeat_x ||
        enlarged_height_ != height * repeat_y) {
      enlarged_width_ = width * repeat_x;
      enlarged_height_ = height * repeat_y;
      enlarged_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_TARGET, enlarged_width_,
                                        enlarged_height_));
      if (!enlarged_) Fail("cannot make a texture");
    }
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer, enlarged_.get());
    SDL_RenderCopy(renderer, picture_.get(), nullptr, nullptr);
    // Back to the window, or the clear and copy below would land in the enlarged texture.
    SDL_SetRenderTarget(renderer, nullptr);
    drawn = enlarged_.get();
  }
  const int drawn_width = drawn == picture_.get() ? width : enlarged_width_;
  const int drawn_height = drawn == picture_.get() ? height : enlarged_height_;
  const bool exact = area_.width == drawn_width && area_.height == drawn_height;
  // At the exact size there is nothing to smooth, and nearest keeps the pixels as they are.
  SDL_SetTextureScaleMode(drawn, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, drawn, nullptr, &shown_area);
  SDL_RenderPresent(renderer);
}

}  // namespace hosts
