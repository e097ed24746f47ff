// The host's own drawing on an X display, sent without waiting: the picture is kept
// in memory of the window's size, shared with the server where it takes it
// (MIT-SHM), and only the rectangles that changed are put, followed by one flush.
// No answer is awaited, so a frame costs one write and the program no wake of its
// own. A server that shares no memory (one on another machine) gets the pixels in
// the requests (XPutImage).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "hosts/window/painter.h"
#include "hosts/window/picture_drawing.h"

namespace hosts {

class XPainter : public Painter {
 public:
  // Null unless the window is on an X display whose visual is TrueColor (or
  // DirectColor) with eight bits of each colour in a 32-bit pixel.
  static std::unique_ptr<XPainter> For(SDL_Window* window, Scale scale);
  ~XPainter() override;

  PixelFormat Format() const override { return format_; }
  void Paint(const ShownPicture& shown, bool everything) override;
  PixelRect Area() const override { return drawing_.Area(); }
  bool AwaitsAnswer() const override { return false; }

 private:
  struct X;  // the connection, the window and what draws in it
  XPainter(SDL_Window* window, Scale scale, std::unique_ptr<X> x, PixelFormat format);
  // Memory for a window of this size, described to Xlib.
  void Resize(int width, int height);
  // A segment of shared memory the server has taken, in the X's segment; false when
  // there is none.
  bool Share(std::size_t bytes);
  void Release();

  SDL_Window* window_;
  std::unique_ptr<X> x_;
  PixelFormat format_;
  PictureDrawing drawing_;
  std::unique_ptr<std::uint32_t[]> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace hosts
