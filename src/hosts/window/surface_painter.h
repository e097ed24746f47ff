// The host's own drawing: the picture scaled sharp straight into the window's
// memory, and only the rectangles that changed sent to the display
// (SDL_UpdateWindowSurfaceRects). No GL driver is loaded.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "hosts/window/painter.h"
#include "hosts/window/picture_drawing.h"

namespace hosts {

class SurfacePainter : public Painter {
 public:
  SurfacePainter(SDL_Window* window, Scale scale);  // throws std::runtime_error
  ~SurfacePainter() override;

  PixelFormat Format() const override { return format_; }
  void Paint(const ShownPicture& shown, bool everything) override;
  PixelRect Area() const override { return drawing_.Area(); }

 private:
  // The window's memory, or a 32-bit copy of it when the window's own pixels are of
  // another kind; false when SDL has none.
  bool TakeSurface();

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // the window's, SDL's to free
  SDL_Surface* drawn_ = nullptr;    // what is drawn into: the window's or `converted_`
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted_;
  PixelFormat format_;
  PictureDrawing drawing_;
  std::vector<SDL_Rect> updated_;
};

}  // namespace hosts
