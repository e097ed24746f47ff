// Drawing through SDL's renderer, for a GPU: the picture is a texture that gets only
// the rows that changed; the GPU repeats its pixels a whole number of times into a
// second texture, at least to the shown size, and smooths that down to it.
#pragma once

#include <SDL.h>

#include <memory>

#include "hosts/window/painter.h"

namespace hosts {

class RendererPainter : public Painter {
 public:
  RendererPainter(SDL_Window* window, Scale scale);  // throws std::runtime_error
  ~RendererPainter() override;

  PixelFormat Format() const override { return {16, 8, 0, 0xFF000000u}; }  // ARGB8888
  void Paint(const ShownPicture& shown, bool everything) override;
  PixelRect Area() const override { return area_; }

  void DeviceLost() override { picture_.reset(); }

  // Whether the renderer draws on the processor after all: SDL's software renderer,
  // or a GL without a GPU (Mesa's llvmpipe and softpipe). The host's own drawing
  // costs a small part of what they do.
  bool DrawsOnProcessor() const;

 private:
  struct Deleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  using Texture = std::unique_ptr<SDL_Texture, Deleter>;

  Scale scale_;
  std::unique_ptr<SDL_Renderer, Deleter> renderer_;
  Texture picture_;   // the VGA's pixels
  Texture enlarged_;  // whole-number repeats of them
  int picture_width_ = 0, picture_height_ = 0;
  int enlarged_width_ = 0, enlarged_height_ = 0;
  bool targets_ = false;
  PixelRect area_{0, 0, 0, 0};
};

}  // namespace hosts
