#include "hosts/window/shown_picture.h"

#include <algorithm>
#include <cstring>

#include "hosts/common/contrast.h"
#include "machine/host.h"

namespace hosts {
namespace {

constexpr int Columns = 80, Rows = 25, CellWidth = 9, CellHeight = 16;
constexpr int FrameWidth = machine::GraphicsPictureWidth;
constexpr int FrameHeight = machine::GraphicsPictureHeight;
// Pixels of a line that stay as they were for this many in a row part its changes:
// two sprites on the same lines are two rectangles, not the band between them.
constexpr int SameRun = 8;

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

}  // namespace

ShownPicture::ShownPicture(PixelFormat format)
    : format_(format), rgb_(std::make_unique<machine::Picture>()) {}

void ShownPicture::SetFormat(PixelFormat format) {
  format_ = format;
  // Clearing this flag forces a whole redraw, which in graphics mode also rebuilds the palette in
  // the new format.
  looked_ = false;
}

void ShownPicture::SetCard(const CardPicture* card) {
  if (card == card_) return;
  card_ = card;
  looked_ = false;
}

// Over whatever changed beneath it: the picture is then given as changed whole.
void ShownPicture::DrawCard() {
  if (card_ == nullptr || (!whole_ && changes_.empty())) return;
  const int left = (width_ - card_->width) / 2, top = (height_ - card_->height) / 2;
  for (int y = 0; y < card_->height; ++y) {
    if (top + y < 0 || top + y >= height_) continue;
    for (int x = 0; x < card_->width; ++x) {
      if (left + x < 0 || left + x >= width_) continue;
      pixels_[std::size_t(top + y) * width_ + left + x] =
          format_.Pixel(&card_->rgb[3 * (std::size_t(y) * card_->width + x)]);
    }
  }
  changes_.assign(1, {0, 0, width_, height_});
}

void ShownPicture::AddChange(int top, int bottom, int left, int right) {
  const PixelRect change{left, top, right - left, bottom - top};
  // It joins the changes that end where it starts, or on its own rows, and come near
  // it across; the rest stay as they are.
  PixelRect* into = nullptr;
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    PixelRect& other = changes_[i];
    const int other_bottom = other.y + other.height;
    if (other_bottom < top || other.y >= bottom || other.x >= right + SameRun ||
        left >= other.x + other.width + SameRun) {
      continue;
    }
    if (into == nullptr) {
      into = &other;
      other = Union(other, change);
    } else {
      *into = Union(*into, other);
      changes_.erase(changes_.begin() + std::ptrdiff_t(i));
      --i;
    }
  }
  if (into == nullptr) changes_.push_back(change);
}

void ShownPicture::SeparateChanges() {
  // A join can reach over a change made before it; the two are then one.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < changes_.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < changes_.size(); ++j) {
        if (!Overlap(changes_[i], changes_[j])) continue;
        changes_[i] = Union(changes_[i], changes_[j]);
        changes_.erase(changes_.begin() + std::ptrdiff_t(j));
        joined = true;
        break;
      }
    }
  }
}

void ShownPicture::Look() {
  changes_.clear();
  const std::uint8_t mode = machine::VideoMode();
  const bool graphics = mode == machine::GraphicsMode;
  bool whole = !looked_ || graphics != (mode_ == machine::GraphicsMode);
  if (graphics && std::memcmp(dac_.data(), machine::Dac(), dac_.size()) != 0) {
    std::memcpy(dac_.data(), machine::Dac(), dac_.size());
    whole = true;
  }
  mode_ = mode;
  looked_ = true;
  whole_ = whole;
  const int width = graphics ? FrameWidth : machine::TextPictureWidth;
  const int height = graphics ? FrameHeight : machine::TextPictureHeight;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * height, 0);
  }
  if (graphics) {
    LookAtFrame(whole);
  } else {
    LookAtText(whole);
  }
  DrawCard();
}

void ShownPicture::LookAtText(bool whole) {
  const std::uint8_t* cells = cells_;
  if (!whole && std::memcmp(text_.data(), cells, text_.size()) == 0) return;
  // The cells that changed, row by row; the picture is the VGA's own scan-out. It is
  // kept, and only its rows that changed are scanned again, unless the contrast is
  // raised, which is done over the whole picture.
  const bool all_rows = whole || contrast_;
  if (all_rows) machine::RenderTextRows(cells, *rgb_, 0, kesh::ScreenRows);
  if (contrast_) RaiseContrast(cells, *rgb_);
  for (int row = 0; row < Rows; ++row) {
    int first = Columns, last = -1;
    for (int column = 0; column < Columns; ++column) {
      const int at = 160 * row + 2 * column;
      if (whole || cells[at] != text_[at] || cells[at + 1] != text_[at + 1]) {
        first = std::min(first, column);
        last = column;
      }
    }
    if (last < 0) continue;
    if (!all_rows) machine::RenderTextRows(cells, *rgb_, row, row + 1);
    const int left = first * CellWidth, right = (last + 1) * CellWidth;
    for (int y = row * CellHeight; y < (row + 1) * CellHeight; ++y) {
      const std::uint8_t* in = rgb_->rgb + 3 * (std::size_t(y) * width_ + left);
      std::uint32_t* out = &pixels_[std::size_t(y) * width_ + left];
      for (int x = left; x < right; ++x, in += 3) *out++ = format_.Pixel(in);
    }
    AddChange(row * CellHeight, (row + 1) * CellHeight, left, right);
  }
  SeparateChanges();
  std::memcpy(text_.data(), cells, text_.size());
}

void ShownPicture::LookAtFrame(bool whole) {
  if (whole) {
    for (int entry = 0; entry < 256; ++entry) {
      std::uint8_t rgb[3];
      for (int k = 0; k < 3; ++k) rgb[k] = machine::SixBitToEightBit(dac_[3 * entry + k]);
      palette_[entry] = format_.Pixel(rgb);
    }
  }
  const std::uint8_t* frame = machine::GraphicsFrame;
  for (int y = 0; y < FrameHeight; ++y) {
    const std::uint8_t* now = frame + y * FrameWidth;
    std::uint8_t* before = frame_.data() + y * FrameWidth;
    std::uint32_t* out = &pixels_[std::size_t(y) * FrameWidth];
    if (whole) {
      for (int x = 0; x < FrameWidth; ++x) out[x] = palette_[now[x]];
      std::memcpy(before, now, FrameWidth);
      AddChange(y, y + 1, 0, FrameWidth);
      continue;
    }
    if (std::memcmp(now, before, FrameWidth) == 0) continue;
    // The line's runs of changed pixels, each ending where SameRun pixels are as
    // they were.
    int x = 0;
    for (;;) {
      // What is as it was is passed over eight pixels at a time.
      while (x + 8 <= FrameWidth && std::memcmp(now + x, before + x, 8) == 0) x += 8;
      while (x < FrameWidth && now[x] == before[x]) ++x;
      if (x == FrameWidth) break;
      const int first = x;
      int end = x + 1;
      for (++x; x < FrameWidth && x - end < SameRun; ++x) {
        if (now[x] != before[x]) end = x + 1;
      }
      for (int at = first; at < end; ++at) out[at] = palette_[now[at]];
      std::memcpy(before + first, now + first, std::size_t(end - first));
      AddChange(y, y + 1, first, end);
    }
  }
  SeparateChanges();
}

}  // namespace hosts
