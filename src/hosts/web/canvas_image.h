// What of the VGA picture the page's canvas must be given, a band of lines at a time.
// The canvas keeps what it was given, so only what changed since is drawn: a game
// frame changes a few rows where the ships and missiles move, a key in a text
// changes a few cells. A new mode or a new palette changes everything. Only one band's
// RGBA lines are held at once, the canvas being the one copy of the whole picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "data/text_screen.h"
#include "machine/display.h"

namespace hosts {

struct CanvasRect {
  int x, y, width, height;
  bool operator==(const CanvasRect&) const = default;
};

// A changed rectangle of the picture and its pixels: `rect.height` RGBA lines of the
// picture's whole width, from line `rect.y` on, of which columns `rect.x` to
// `rect.x + rect.width` are the ones to draw.
struct CanvasBand {
  const std::uint8_t* rgba;
  CanvasRect rect;
};

class CanvasImage {
 public:
  using Draw = std::function<void(const CanvasBand&)>;

  // The RGBA lines a band can hold: one text row's, or as many of mode 13h's.
  static constexpr int BandBytes = 4 * machine::TextPictureWidth * 16;

  CanvasImage();

  // Text mode's 80x25 cells (character then attribute), drawn as the VGA shows them,
  // in the raised colours with `contrast`: each row whose cells changed is one band,
  // as wide as its changed cells. Whether any cell changed.
  bool UpdateText(const std::uint8_t* cells, bool contrast, const Draw& draw);

  // Mode 13h's picture as it is held: 320x200 palette indices and the DAC's 256
  // six-bit colours. Each run of changed rows is a band (more than one where it is
  // taller than a band holds), as wide as the changes in it; only those rows are
  // looked up in the palette.
  void UpdateIndexed(const std::uint8_t* pixels, const std::uint8_t* dac, const Draw& draw);

  // The next update draws all of the picture, as for a new mode.
  void DrawAllAgain() { source_ = Source::None; }

  // The picture's size as last updated.
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void DrawIndexedRun(const std::uint8_t* pixels, const std::uint8_t (*colours)[3],
                      const CanvasRect& run, const Draw& draw);

  enum class Source : std::uint8_t { None, Text, Indexed };
  Source source_ = Source::None;
  bool contrast_ = false;
  int width_ = 0;
  int height_ = 0;
  std::uint8_t last_cells_[kesh::ScreenRows * kesh::RowBytes] = {};
  std::uint8_t last_dac_[768] = {};
  std::unique_ptr<std::uint8_t[]> band_;
  std::unique_ptr<std::uint8_t[]> last_indices_;  // mode 13h's, as last taken
  // One text row at a time is drawn as the top row of a screen that is blank below
  // it, so that the picture's memory beyond that row's lines is never written.
  std::unique_ptr<machine::Picture> row_picture_;
  std::uint8_t row_cells_[kesh::ScreenRows * kesh::RowBytes] = {};
};

}  // namespace hosts
