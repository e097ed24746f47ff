/*
 * Draws a picture into a caller's pixel buffer and reports which rectangles it wrote. Each full
 * draw stores the sizes, the layout and the scaler's tables, and partial draws then rely on them,
 * so any change of size goes back through a full draw. The returned list is a member that the next
 * draw overwrites. Separately, a helper asks the kernel to back a fresh buffer with pages ahead of
 * its first use.
 */
#include "hosts/window/picture_drawing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "hosts/window/picture_layout.h"

namespace hosts {
namespace {

void Fill(const WindowPixels& window, const PixelRect& rect, std::uint32_t colour) {
  if (rect.width <= 0 || rect.height <= 0) return;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    std::uint32_t* row = window.pixels + std::size_t(y) * window.pitch + rect.x;
    std::fill(row, row + rect.width, colour);
  }
}

}  // namespace

void PictureDrawing::DrawEverything(const ShownPicture& shown, const WindowPixels& window,
                                    PixelFormat format) {
  picture_width_ = shown.Width();
  picture_height_ = shown.Height();
  window_width_ = window.width;
  window_height_ = window.height;
  area_ = LayOutPicture(picture_width_, picture_height_, window.width, window.height, scale_);
  scaler_.SetSizes(picture_width_, picture_height_, area_.width, area_.height);
  drawn_.assign(1, PixelRect{0, 0, window.width, window.height});
  const std::uint8_t none[3] = {0, 0, 0};
  const std::uint32_t black = format.Pixel(none);
  if (area_.width <= 0 || area_.height <= 0) {
    Fill(window, {0, 0, window.width, window.height}, black);
    return;
  }
  // Only the bars around the picture are black: the picture covers the rest.
  const int right = area_.x + area_.width, bottom = area_.y + area_.height;
  // A 1000x600 window under fit scaling gives an 800x600 area at x = 100: the top and bottom bars
  // have no height and Fill skips them, while the side bars cover columns 0-99 and 900-999.
  Fill(window, {0, 0, window.width, area_.y}, black);
  Fill(window, {0, bottom, window.width, window.height - bottom}, black);
  Fill(window, {0, area_.y, area_.x, area_.height}, black);
  Fill(window, {right, area_.y, window.width - right, area_.height}, black);
  std::uint32_t* origin = window.pixels + std::size_t(area_.y) * window.pitch + area_.x;
  scaler_.Draw(shown.Pixels(), {0, 0, area_.width, area_.height}, origin, window.pitch);
}

const std::vector<PixelRect>& PictureDrawing::Draw(const ShownPicture& shown, bool everything,
                                                   const WindowPixels& window, PixelFormat format) {
  // Only sizes are compared, so a new buffer of the same size needs `everything`.
  if (everything || shown.ChangedWhole() || window.width != window_width_ ||
      window.height != window_height_ || shown.Width() != picture_width_ ||
      shown.Height() != picture_height_) {
    DrawEverything(shown, window, format);
    return drawn_;
  }
  drawn_.clear();
  std::uint32_t* origin = window.pixels + std::size_t(area_.y) * window.pitch + area_.x;
  for (const PixelRect& change : shown.Changes()) {
    // Blended edge pixels count too: with 320 columns shown as 800, a change in column 1 redraws
    // shown columns 2 to 4.
    const PixelRect touched = scaler_.Touched(change);
    if (touched.width <= 0 || touched.height <= 0) continue;
    scaler_.Draw(shown.Pixels(), touched, origin, window.pitch);
    drawn_.push_back({area_.x + touched.x, area_.y + touched.y, touched.width, touched.height});
  }
  return drawn_;
}

void MapAtOnce(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<std::uintptr_t>(memory);
  // madvise needs a page-aligned start, so this rounds up: with 4096-byte pages, 5000 becomes
  // 8192.
  const std::uintptr_t start = (first + page - 1) & ~(page - 1);
  const std::uintptr_t end = first + bytes;
  // Where the kernel cannot, the pages come as they are touched.
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace hosts
