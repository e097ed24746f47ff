#include "hosts/web/canvas_image.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

constexpr int MaxPixels = machine::TextPictureWidth * machine::TextPictureHeight;
constexpr int IndexedPixels = machine::GraphicsPictureWidth * machine::GraphicsPictureHeight;

bool SamePixel(const std::uint8_t* rgb, const std::uint8_t* rgba) {
  return rgb[0] == rgba[0] && rgb[1] == rgba[1] && rgb[2] == rgba[2];
}

// The first and one past the last pixel of an RGB row that differ from the RGBA row
// drawn last; first == end when none.
void ChangedSpan(const std::uint8_t* rgb, const std::uint8_t* rgba, int width, int* first,
                 int* end) {
  int left = 0, right = width;
  while (left < right && SamePixel(rgb + 3 * left, rgba + 4 * left)) ++left;
  while (right > left && SamePixel(rgb + 3 * (right - 1), rgba + 4 * (right - 1))) --right;
  *first = left;
  *end = right;
}

// Whether two rows of mode 13h's indices are the same, eight bytes at a time: the
// browser build's C library compares byte by byte, and every refresh in play compares
// all 200 rows.
bool SameRow(const std::uint8_t* a, const std::uint8_t* b) {
  constexpr int Width = machine::GraphicsPictureWidth;
  static_assert(Width % sizeof(std::uint64_t) == 0);
  for (int x = 0; x < Width; x += sizeof(std::uint64_t)) {
    std::uint64_t left, right;
    std::memcpy(&left, a + x, sizeof left);
    std::memcpy(&right, b + x, sizeof right);
    if (left != right) return false;
  }
  return true;
}

}  // namespace

// Left as they come: the first picture taken fills them. An RGB picture is compared
// with the RGBA rows themselves, which hold it already; mode 13h keeps its indices.
CanvasImage::CanvasImage()
    : rgba_(new std::uint8_t[4 * MaxPixels]), last_indices_(new std::uint8_t[IndexedPixels]) {}

// Widens the run of changed rows by row y's span, or starts one.
void CanvasImage::BeginRun(int first, int end, int y, CanvasRect* run, bool* in_run) {
  if (!*in_run) {
    *run = {first, y, end - first, 1};
    *in_run = true;
    return;
  }
  const int left = std::min(run->x, first), right = std::max(run->x + run->width, end);
  *run = {left, run->y, right - left, y - run->y + 1};
}

const std::vector<CanvasRect>& CanvasImage::UpdateIndexed(const std::uint8_t* pixels,
                                                          const std::uint8_t* dac) {
  constexpr int Width = machine::GraphicsPictureWidth, Height = machine::GraphicsPictureHeight;
  changed_.clear();
  const bool all = source_ != Source::Indexed || std::memcmp(dac, last_dac_, sizeof last_dac_) != 0;
  source_ = Source::Indexed;
  width_ = Width;
  height_ = Height;
  std::memcpy(last_dac_, dac, sizeof last_dac_);
  std::uint8_t colours[256][3];
  for (int i = 0; i < 768; ++i) colours[i / 3][i % 3] = machine::SixBitToEightBit(dac[i]);
  std::uint8_t* last = last_indices_.get();
  CanvasRect run{};
  bool in_run = false;
  for (int y = 0; y < Height; ++y) {
    const std::uint8_t* now = pixels + y * Width;
    std::uint8_t* was = last + y * Width;
    int first = 0, end = Width;
    if (!all) {
      if (SameRow(now, was)) {
        if (in_run) changed_.push_back(run);
        in_run = false;
        continue;
      }
      while (now[first] == was[first]) ++first;
      while (now[end - 1] == was[end - 1]) --end;
    }
    std::memcpy(was + first, now + first, end - first);
    std::uint8_t* out = rgba_.get() + 4 * (y * Width);
    for (int x = first; x < end; ++x) {
      const std::uint8_t* colour = colours[now[x]];
      out[4 * x] = colour[0];
      out[4 * x + 1] = colour[1];
      out[4 * x + 2] = colour[2];
      out[4 * x + 3] = 255;
    }
    BeginRun(first, end, y, &run, &in_run);
  }
  if (in_run) changed_.push_back(run);
  return changed_;
}

const std::vector<CanvasRect>& CanvasImage::Update(const machine::Picture& picture) {
  BeginLines(picture.width, picture.height);
  TakeLines(picture.rgb, 0, picture.height);
  return EndLines();
}

void CanvasImage::BeginLines(int width, int height) {
  changed_.clear();
  resized_ = source_ != Source::Picture || width != width_ || height != height_;
  source_ = Source::Picture;
  width_ = width;
  height_ = height;
  in_run_ = false;
}

void CanvasImage::TakeLines(const std::uint8_t* rgb, int first_line, int lines) {
  for (int line = 0; line < lines; ++line) {
    const int y = first_line + line;
    const std::uint8_t* now = rgb + 3 * (line * width_);
    std::uint8_t* out = rgba_.get() + 4 * (y * width_);
    int first = 0, end = width_;
    if (!resized_) {
      ChangedSpan(now, out, width_, &first, &end);
      if (first == end) {
        if (in_run_) changed_.push_back(run_);
        in_run_ = false;
        continue;
      }
    }
    for (int x = first; x < end; ++x) {
      out[4 * x] = now[3 * x];
      out[4 * x + 1] = now[3 * x + 1];
      out[4 * x + 2] = now[3 * x + 2];
      out[4 * x + 3] = 255;
    }
    BeginRun(first, end, y, &run_, &in_run_);
  }
}

const std::vector<CanvasRect>& CanvasImage::EndLines() {
  if (in_run_) changed_.push_back(run_);
  in_run_ = false;
  return changed_;
}

}  // namespace hosts
