// What puts the picture into the window: the host's own drawing, sent to an X server
// or into the window's memory, or SDL's renderer on the GPU. Each draws only what
// changed, and all of it after a change of size, an expose or a lost device.
#pragma once

#include "hosts/common/conveniences.h"
#include "hosts/window/shown_picture.h"

namespace hosts {

class Painter {
 public:
  virtual ~Painter() = default;

  // The pixel format the painter draws from; the picture is kept in it.
  virtual PixelFormat Format() const = 0;

  // Brings the window up to `shown`: its changes since the last paint, or all of it
  // when `everything` (or when the window changed size since).
  virtual void Paint(const ShownPicture& shown, bool everything) = 0;

  // Where the picture is in the window, in the window's pixels, as last painted.
  virtual PixelRect Area() const = 0;

  // Whether a paint waits for the display's answer, after which events may have been
  // read that only another read of the connection tells of. A paint that only sends
  // reads nothing.
  virtual bool AwaitsAnswer() const { return true; }

  // The GPU lost what it held (SDL_RENDER_DEVICE_RESET); the next paint makes it again.
  virtual void DeviceLost() {}
};

}  // namespace hosts
