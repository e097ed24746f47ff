#include "hosts/window/x_painter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

// The extension writers' header, for a flush that reads nothing; it defines min and
// max, which nothing here uses.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace hosts {

struct XPainter::X {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage image{};
  // Shared memory, while the server takes it: the puts then carry no pixels.
  bool may_share = false;
  bool shared = false;
  XShmSegmentInfo segment{};
};

namespace {

// Where eight bits of one colour sit in a pixel, or -1 when they are not eight
// bits on a byte's boundary of their own.
int ByteShift(unsigned long mask) {
  if (mask == 0) return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xFF && shift % 8 == 0 && shift <= 24 ? shift : -1;
}

int BitsPerPixel(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
  return bits;
}

// XFlush reads the connection too once it has written. The painter leaves that to
// the wait, which reads it at the refresh, or sleeps on it outside play: a system
// call a frame fewer.
void Send(Display* display) {
  LockDisplay(display);
  _XSend(display, nullptr, 0);
  UnlockDisplay(display);
}

bool refused = false;
int Refuse(Display*, XErrorEvent*) {
  refused = true;
  return 0;
}

}  // namespace

std::unique_ptr<XPainter> XPainter::For(SDL_Window* window, Scale scale) {
#if !defined(SDL_VIDEO_DRIVER_X11)
  (void)window;
  (void)scale;
  return nullptr;
#else
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  auto x = std::make_unique<X>();
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return nullptr;
  const Visual* visual = attributes.visual;
  // SDL gives a window of a DirectColor visual (Xvfb's at 24 bits) a colour map of
  // its own that passes each colour through, so its pixels mean what TrueColor's do.
  if (visual == nullptr || (visual->c_class != TrueColor && visual->c_class != DirectColor)) {
    return nullptr;
  }
  PixelFormat format;
  format.red_shift = ByteShift(visual->red_mask);
  format.green_shift = ByteShift(visual->green_mask);
  format.blue_shift = ByteShift(visual->blue_mask);
  if (format.red_shift < 0 || format.green_shift < 0 || format.blue_shift < 0) return nullptr;
  if (BitsPerPixel(x->display, attributes.depth) != 32) return nullptr;
  // A visual with an alpha channel gets its pixels opaque.
  if (attributes.depth == 32) {
    format.always = ~std::uint32_t(visual->red_mask | visual->green_mask | visual->blue_mask);
  }
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  x->may_share = XShmQueryExtension(x->display) == True;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  if (x->gc == nullptr) return nullptr;
  return std::unique_ptr<XPainter>(new XPainter(window, scale, std::move(x), format));
#endif
}

XPainter::XPainter(SDL_Window* window, Scale scale, std::unique_ptr<X> x, PixelFormat format)
    : window_(window), x_(std::move(x)), format_(format), drawing_(scale) {}

XPainter::~XPainter() {
  Release();
  XFreeGC(x_->display, x_->gc);
  XFlush(x_->display);
}

void XPainter::Release() {
  if (x_->shared) {
    // The server lets go of the segment once it has done the puts before; ours can
    // go now, as the segment lasts until both have let go.
    XShmDetach(x_->display, &x_->segment);
    shmdt(x_->segment.shmaddr);
    x_->shared = false;
  }
  pixels_.reset();
}

bool XPainter::Share(std::size_t bytes) {
  XShmSegmentInfo& segment = x_->segment;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return false;
  segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  // A server that cannot reach this memory (one on another machine) refuses it with
  // an error, which is taken here, the one time the painter waits for the server.
  XSync(x_->display, False);
  refused = false;
  XErrorHandler before = XSetErrorHandler(Refuse);
  const bool attached = XShmAttach(x_->display, &segment) == True;
  XSync(x_->display, False);
  XSetErrorHandler(before);
  // Removed now, the segment goes when both sides have let go, however the run ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached || refused) {
    shmdt(segment.shmaddr);
    return false;
  }
  return true;
}

void XPainter::Resize(int width, int height) {
  Release();
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t);
  XImage& image = x_->image;
  image = XImage{};
  if (x_->may_share && Share(bytes)) {
    x_->shared = true;
    image.data = x_->segment.shmaddr;
    image.obdata = reinterpret_cast<char*>(&x_->segment);
  } else {
    // Never asked again: the pixels go in the requests.
    x_->may_share = false;
    pixels_ = std::make_unique_for_overwrite<std::uint32_t[]>(bytes / sizeof(std::uint32_t));
    image.data = reinterpret_cast<char*>(pixels_.get());
  }
  MapAtOnce(image.data, bytes);
  width_ = width;
  height_ = height;
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  // The pixels are this processor's words; Xlib turns them round for a server that
  // reads its words the other way.
  image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = x_->depth;
  image.bytes_per_line = width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = x_->visual->red_mask;
  image.green_mask = x_->visual->green_mask;
  image.blue_mask = x_->visual->blue_mask;
  XInitImage(&image);
}

void XPainter::Paint(const ShownPicture& shown, bool everything) {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (width <= 0 || height <= 0) return;
  // The drawing sees the new size, and draws all of it.
  if (width != width_ || height != height_) Resize(width, height);
  const WindowPixels window{reinterpret_cast<std::uint32_t*>(x_->image.data), width, width, height};
  const std::vector<PixelRect>& drawn = drawing_.Draw(shown, everything, window, format_);
  if (drawn.empty()) return;
  for (const PixelRect& rect : drawn) {
    const unsigned rect_width = unsigned(rect.width), rect_height = unsigned(rect.height);
    if (x_->shared) {
      // Nothing comes back. The server copies long before the next frame is drawn
      // here; were it ever late, it would show part of that frame early, and that
      // frame's own puts cover every pixel it changed.
      XShmPutImage(x_->display, x_->window, x_->gc, &x_->image, rect.x, rect.y, rect.x, rect.y,
                   rect_width, rect_height, False);
    } else {
      // Xlib splits an image larger than a request may be.
      XPutImage(x_->display, x_->window, x_->gc, &x_->image, rect.x, rect.y, rect.x, rect.y,
                rect_width, rect_height);
    }
  }
  Send(x_->display);
}

}  // namespace hosts
