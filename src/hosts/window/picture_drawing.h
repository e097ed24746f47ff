// Drawing the picture into a window's worth of 32-bit pixels held on this side: all
// of it, with black bars around it, after a change of size, or only what changed
// since. The painters that draw on the processor share it and send on only the
// rectangles it drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/shown_picture.h"

namespace hosts {

// A window's pixels: `height` rows of `pitch` pixels, `width` of them shown.
struct WindowPixels {
  std::uint32_t* pixels;
  int pitch;
  int width, height;
};

class PictureDrawing {
 public:
  explicit PictureDrawing(Scale scale) : scale_(scale) {}

  // Brings `window` up to `shown`, in `format`: all of it when `everything`, or when
  // the picture or the window changed size since the last draw; otherwise what
  // changed. Returns the rectangles drawn, in the window's pixels.
  const std::vector<PixelRect>& Draw(const ShownPicture& shown, bool everything,
                                     const WindowPixels& window, PixelFormat format);

  // Where the picture is in the window, as last drawn.
  PixelRect Area() const { return area_; }

 private:
  void DrawEverything(const ShownPicture& shown, const WindowPixels& window, PixelFormat format);

  Scale scale_;
  PixelRect area_{0, 0, 0, 0};
  int picture_width_ = 0, picture_height_ = 0;
  int window_width_ = 0, window_height_ = 0;
  SharpScaler scaler_;
  std::vector<PixelRect> drawn_;
};

// New memory is given its pages in one call, rather than one fault at a time as the
// first picture reaches them, which takes half as long again.
void MapAtOnce(void* memory, std::size_t bytes);

}  // namespace hosts
