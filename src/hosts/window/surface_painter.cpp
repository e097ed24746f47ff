/*
 * Draws the changed parts of the picture into the window's surface and has SDL send just those
 * rectangles to the display. Each Paint first calls TakeSurface, which settles the surface to draw
 * into and its pixel format. Where the window's pixels do not suit, drawing goes to a 32-bit copy,
 * blitted across before the update.
 */
#include "hosts/window/surface_painter.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hosts {
namespace {

// A format with eight bits of each colour in a 32-bit pixel, drawn into directly.
bool Direct(const SDL_PixelFormat* format, PixelFormat* direct) {
  // A loss is the number of bits a colour falls short of eight, so 5-6-5 pixels are refused, and
  // `direct` is then left as it was.
  if (format->BytesPerPixel != 4 || format->Rloss || format->Gloss || format->Bloss) return false;
  direct->red_shift = format->Rshift;
  direct->green_shift = format->Gshift;
  direct->blue_shift = format->Bshift;
  direct->always = format->Amask;
  return true;
}

}  // namespace

SurfacePainter::SurfacePainter(SDL_Window* window, Scale scale)
    : window_(window), converted_(nullptr, SDL_FreeSurface), drawing_(scale) {
  // The window's own memory, never a texture that SDL would draw through GL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Taken already here so that Format() holds the window's format before the first Paint.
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
    MapAtOnce(drawn_->pixels, std::size_t(drawn_->pitch) * std::size_t(drawn_->h));
    return true;
  }
  converted_.reset(
      SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888));
  if (!converted_) return false;
  Direct(converted_->format, &format_);
  drawn_ = converted_.get();
  return true;
}

void SurfacePainter::Paint(const ShownPicture& shown, bool everything) {
  // Kept because TakeSurface may replace surface_.
  SDL_Surface* before = surface_;
  if (!TakeSurface()) return;
  // A new surface (the window changed size) is drawn whole.
  everything = everything || surface_ != before;
  if (SDL_MUSTLOCK(drawn_)) SDL_LockSurface(drawn_);
  // SDL's pitch is in bytes, the drawing's in pixels: 2560 bytes make 640.
  const WindowPixels window{static_cast<std::uint32_t*>(drawn_->pixels), drawn_->pitch / 4,
                            drawn_->w, drawn_->h};
  updated_.clear();
  for (const PixelRect& rect : drawing_.Draw(shown, everything, window, format_)) {
    updated_.push_back({rect.x, rect.y, rect.width, rect.height});
  }
  // SDL surfaces must not be locked while they are blitted.
  if (SDL_MUSTLOCK(drawn_)) SDL_UnlockSurface(drawn_);
  if (updated_.empty()) return;
  if (drawn_ != surface_) {
    // Each rectangle is a copy, since SDL_BlitSurface writes the clipped result back into it.
    for (SDL_Rect rect : updated_) SDL_BlitSurface(drawn_, &rect, surface_, &rect);
  }
  SDL_UpdateWindowSurfaceRects(window_, updated_.data(), int(updated_.size()));
}

}  // namespace hosts
