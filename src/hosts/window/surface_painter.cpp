#include "hosts/window/surface_painter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "hosts/window/picture_layout.h"

namespace hosts {
namespace {

// A format with eight bits of each colour in a 32-bit pixel, drawn into directly.
bool Direct(const SDL_PixelFormat* format, PixelFormat* direct) {
  if (format->BytesPerPixel != 4 || format->Rloss || format->Gloss || format->Bloss) return false;
  direct->red_shift = format->Rshift;
  direct->green_shift = format->Gshift;
  direct->blue_shift = format->Bshift;
  direct->always = format->Amask;
  return true;
}

// A new surface's memory is given its pages in one call, rather than one fault at a
// time as the first picture reaches them, which takes half as long again.
void MapAtOnce(const SDL_Surface* surface) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(surface->pixels);
  const std::uintptr_t start = (first + page - 1) & ~(page - 1);
  const std::uintptr_t end = first + std::size_t(surface->pitch) * std::size_t(surface->h);
  // Where the kernel cannot, the pages come as they are touched.
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)surface;
#endif
}

}  // namespace

SurfacePainter::SurfacePainter(SDL_Window* window, Scale scale)
    : window_(window), scale_(scale), converted_(nullptr, SDL_FreeSurface) {
  // The window's own memory, never a texture that SDL would draw through GL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!TakeSurface()) {
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
}

SurfacePainter::~SurfacePainter() = default;

bool SurfacePainter::TakeSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface == surface_ && drawn_ != nullptr) return true;
  surface_ = surface;
  converted_.reset();
  if (Direct(surface->format, &format_)) {
    drawn_ = surface;
    MapAtOnce(drawn_);
    return true;
  }
  converted_.reset(
      SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!converted_) return false;
  Direct(converted_->format, &format_);
  drawn_ = converted_.get();
  return true;
}

void SurfacePainter::PaintEverything(const ShownPicture& shown) {
  picture_width_ = shown.Width();
  picture_height_ = shown.Height();
  area_ = LayOutPicture(picture_width_, picture_height_, drawn_->w, drawn_->h, scale_);
  scaler_.SetSizes(picture_width_, picture_height_, area_.width, area_.height);
  updated_.assign(1, SDL_Rect{0, 0, drawn_->w, drawn_->h});
  const std::uint32_t black = SDL_MapRGB(drawn_->format, 0, 0, 0);
  if (area_.width <= 0 || area_.height <= 0) {
    SDL_FillRect(drawn_, nullptr, black);
    return;
  }
  // Only the bars around the picture are black: the picture covers the rest.
  const int right = area_.x + area_.width, bottom = area_.y + area_.height;
  const SDL_Rect bars[] = {{0, 0, drawn_->w, area_.y},
                           {0, bottom, drawn_->w, drawn_->h - bottom},
                           {0, area_.y, area_.x, area_.height},
                           {right, area_.y, drawn_->w - right, area_.height}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(drawn_, &bar, black);
  }
  auto* origin = static_cast<std::uint32_t*>(drawn_->pixels) +
                 std::size_t(area_.y) * (drawn_->pitch / 4) + area_.x;
  scaler_.Draw(shown.Pixels(), {0, 0, area_.width, area_.height}, origin, drawn_->pitch / 4);
}

void SurfacePainter::Paint(const ShownPicture& shown, bool everything) {
  SDL_Surface* before = surface_;
  const int width = surface_ ? surface_->w : 0, height = surface_ ? surface_->h : 0;
  if (!TakeSurface()) return;
  // A new surface (the window changed size) or a new picture size: all of it.
  everything = everything || shown.ChangedWhole() || surface_ != before || surface_->w != width ||
               surface_->h != height || shown.Width() != picture_width_ ||
               shown.Height() != picture_height_;
  if (SDL_MUSTLOCK(drawn_)) SDL_LockSurface(drawn_);
  if (everything) {
    PaintEverything(shown);
  } else {
    updated_.clear();
    auto* origin = static_cast<std::uint32_t*>(drawn_->pixels) +
                   std::size_t(area_.y) * (drawn_->pitch / 4) + area_.x;
    for (const PixelRect& change : shown.Changes()) {
      const PixelRect touched = scaler_.Touched(change);
      if (touched.width <= 0 || touched.height <= 0) continue;
      scaler_.Draw(shown.Pixels(), touched, origin, drawn_->pitch / 4);
      updated_.push_back({area_.x + touched.x, area_.y + touched.y, touched.width, touched.height});
    }
  }
  if (SDL_MUSTLOCK(drawn_)) SDL_UnlockSurface(drawn_);
  if (updated_.empty()) return;
  if (drawn_ != surface_) {
    for (SDL_Rect rect : updated_) SDL_BlitSurface(drawn_, &rect, surface_, &rect);
  }
  SDL_UpdateWindowSurfaceRects(window_, updated_.data(), int(updated_.size()));
}

}  // namespace hosts
