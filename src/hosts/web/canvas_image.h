// The canvas's copy of the VGA picture, as the RGBA rows that the page's ImageData
// wraps, and which rectangles of it changed since the page last drew it. A game
// frame changes a few bands of rows where the ships and missiles move, so the page
// puts only those to the canvas; a new mode or a new size changes everything.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "machine/display.h"

namespace hosts {

struct CanvasRect {
  int x, y, width, height;
  bool operator==(const CanvasRect&) const = default;
};

class CanvasImage {
 public:
  CanvasImage();

  // Takes the picture the display shows now and returns the rectangles that differ
  // from the last one taken: one per run of changed pixel rows, as wide as the
  // changes in that run. Everything when the size changed or nothing was taken yet.
  const std::vector<CanvasRect>& Update(const machine::Picture& picture);

  // The same for an RGB picture of `width` x `height` taken a band of lines at a time,
  // top to bottom, so that the band is all that needs drawing at once: BeginLines with
  // the picture's size, TakeLines for each band's `lines` RGB lines from line
  // `first_line` on, then EndLines for the rectangles that changed.
  void BeginLines(int width, int height);
  void TakeLines(const std::uint8_t* rgb, int first_line, int lines);
  const std::vector<CanvasRect>& EndLines();

  // The same for mode 13h's picture, taken as it is held: 320x200 palette indices and
  // the DAC's 256 six-bit colours. Only the changed rows are looked up, so a game
  // frame costs a comparison of the frame and a few rows; a new palette changes all.
  const std::vector<CanvasRect>& UpdateIndexed(const std::uint8_t* pixels, const std::uint8_t* dac);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::uint8_t* Rgba() const { return rgba_.get(); }

 private:
  void BeginRun(int first, int end, int y, CanvasRect* run, bool* in_run);

  enum class Source : std::uint8_t { None, Picture, Indexed };
  Source source_ = Source::None;
  int width_ = 0;
  int height_ = 0;
  bool resized_ = false;  // everything is drawn again from BeginLines on
  CanvasRect run_{};      // the run of changed lines that TakeLines is in
  bool in_run_ = false;
  std::uint8_t last_dac_[768] = {};
  std::unique_ptr<std::uint8_t[]> rgba_;
  std::unique_ptr<std::uint8_t[]> last_indices_;  // mode 13h's, as last taken
  std::vector<CanvasRect> changed_;
};

}  // namespace hosts
