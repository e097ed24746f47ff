/*
 * Turns the machine's text cells or palette indices into RGBA bands, handing the draw callback
 * only what differs from the picture taken before. Each update compares its input with the kept
 * copy of the last one, narrows the change to a rectangle, refreshes that copy and converts the
 * lines. Both paths share one band buffer, so a callback must use the pixels before it returns.
 * The recorded source tells whether the kept copy can be compared at all: after a switch of mode
 * everything is drawn.
 */
#include "hosts/web/canvas_image.h"

#include <algorithm>
#include <cstring>

#include "hosts/common/contrast.h"

namespace hosts {
namespace {

constexpr int TextWidth = machine::TextPictureWidth;
constexpr int CellWidth = TextWidth / kesh::ScreenColumns;
constexpr int CellHeight = machine::TextPictureHeight / kesh::ScreenRows;
constexpr int IndexedWidth = machine::GraphicsPictureWidth;
constexpr int IndexedHeight = machine::GraphicsPictureHeight;
constexpr int IndexedPixels = IndexedWidth * IndexedHeight;
constexpr int IndexedBandLines = CanvasImage::BandBytes / (4 * IndexedWidth);
// Makes CellHeight 16, so that one rendered text row fills the band exactly.
static_assert(CanvasImage::BandBytes == 4 * TextWidth * CellHeight);

// Whether two rows of mode 13h's indices are the same, eight bytes at a time: the
// browser build's C library compares byte by byte, and every refresh in play compares
// all 200 rows.
bool SameRow(const std::uint8_t* a, const std::uint8_t* b) {
  // A width that left a remainder would make the last eight-byte copy read past the row.
  static_assert(IndexedWidth % sizeof(std::uint64_t) == 0);
  for (int x = 0; x < IndexedWidth; x += sizeof(std::uint64_t)) {
    std::uint64_t left, right;
    std::memcpy(&left, a + x, sizeof left);
    std::memcpy(&right, b + x, sizeof right);
    if (left != right) return false;
  }
  return true;
}

void ToRgba(const std::uint8_t* rgb, int pixels, std::uint8_t* rgba) {
  for (int i = 0; i < pixels; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
}

}  // namespace

// Left as they come: the first picture taken fills them.
CanvasImage::CanvasImage()
    : band_(new std::uint8_t[BandBytes]),
      last_indices_(new std::uint8_t[IndexedPixels]),
      row_picture_(new machine::Picture) {}

bool CanvasImage::UpdateText(const std::uint8_t* cells, bool contrast, const Draw& draw) {
  const bool all = source_ != Source::Text || contrast != contrast_;
  source_ = Source::Text;
  contrast_ = contrast;
  // Set before any band goes out, since the callback may ask for Width and Height, as WebHost's
  // does.
  width_ = TextWidth;
  height_ = machine::TextPictureHeight;
  bool changed = false;
  for (int row = 0; row < kesh::ScreenRows; ++row) {
    const std::uint8_t* now = cells + kesh::RowBytes * row;
    std::uint8_t* was = last_cells_ + kesh::RowBytes * row;
    int first = 0, end = kesh::ScreenColumns;
    if (!all) {
      // A cell is two bytes, so a change of attribute alone counts too.
      const auto Same = [&](int column) {
        return std::memcmp(now + 2 * column, was + 2 * column, 2) == 0;
      };
      while (first < end && Same(first)) ++first;
      while (end > first && Same(end - 1)) --end;
      if (first == end) continue;
    }
    changed = true;
    std::memcpy(was, now, kesh::RowBytes);
    std::memcpy(row_cells_, now, kesh::RowBytes);
    machine::RenderTextRows(row_cells_, *row_picture_, 0, 1);
    if (contrast) RaiseContrast(row_cells_, *row_picture_);
    ToRgba(row_picture_->rgb, TextWidth * CellHeight, band_.get());
    // The band holds the row's full width and the rectangle picks the columns: with columns 3 and
    // 4 of row 2 changed, first is 3 and end 5, giving y 32 and a width of two cells.
    draw({band_.get(),
          {first * CellWidth, row * CellHeight, (end - first) * CellWidth, CellHeight}});
  }
  return changed;
}

// Lines are placed relative to run.y; band bytes outside the run's columns keep older pixels.
void CanvasImage::DrawIndexedRun(const std::uint8_t* pixels, const std::uint8_t (*colours)[3],
                                 const CanvasRect& run, const Draw& draw) {
  for (int y = run.y; y < run.y + run.height; ++y) {
    const std::uint8_t* in = pixels + y * IndexedWidth;
    std::uint8_t* out = band_.get() + 4 * IndexedWidth * (y - run.y);
    for (int x = run.x; x < run.x + run.width; ++x) {
      const std::uint8_t* colour = colours[in[x]];
      out[4 * x] = colour[0];
      out[4 * x + 1] = colour[1];
      out[4 * x + 2] = colour[2];
      out[4 * x + 3] = 255;
    }
  }
  draw({band_.get(), run});
}

void CanvasImage::UpdateIndexed(const std::uint8_t* pixels, const std::uint8_t* dac,
                                const Draw& draw) {
  // A new palette recolours pixels whose indices stayed the same, so comparing indices would miss
  // them.
  const bool all = source_ != Source::Indexed || std::memcmp(dac, last_dac_, sizeof last_dac_) != 0;
  source_ = Source::Indexed;
  width_ = IndexedWidth;
  height_ = IndexedHeight;
  std::memcpy(last_dac_, dac, sizeof last_dac_);
  std::uint8_t colours[256][3];
  for (int i = 0; i < 768; ++i) colours[i / 3][i % 3] = machine::SixBitToEightBit(dac[i]);
  std::uint8_t* last = last_indices_.get();
  // The run of changed rows so far, as wide as the changes in it.
  CanvasRect run{};
  const auto EndRun = [&] {
    if (run.height > 0) DrawIndexedRun(pixels, colours, run, draw);
    run.height = 0;
  };
  for (int y = 0; y < IndexedHeight; ++y) {
    const std::uint8_t* now = pixels + y * IndexedWidth;
    std::uint8_t* was = last + y * IndexedWidth;
    int first = 0, end = IndexedWidth;
    if (!all) {
      // Past this test the row has a difference, which is what stops the two unbounded scans
      // below.
      if (SameRow(now, was)) {
        EndRun();
        continue;
      }
      while (now[first] == was[first]) ++first;
      while (now[end - 1] == was[end - 1]) --end;
    }
    std::memcpy(was + first, now + first, end - first);
    // A full band goes out before this row is added, so the row starts the next run.
    if (run.height == IndexedBandLines) EndRun();
    if (run.height == 0) {
      run = {first, y, end - first, 1};
    } else {
      // The union of both spans: a run over columns 10 to 19 joined by a row changed in 15 to 39
      // becomes x 10, width 30.
      const int left = std::min(run.x, first), right = std::max(run.x + run.width, end);
      run = {left, run.y, right - left, run.height + 1};
    }
  }
  // A run that reaches the bottom row has no unchanged row after it to end it.
  EndRun();
}

}  // namespace hosts
