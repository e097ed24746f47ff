// Scaling the picture sharp, the same way along each axis: every pixel is repeated
// the largest whole number of times that fits, and what is left is made up by
// smoothing where two of the picture's pixels meet: a shown pixel that both cover
// takes their colours by how much of it each covers. No column or line is dropped or
// doubled, and at most one blended pixel stands between two of the picture's.
// A window smaller than the picture samples it linearly.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/window/shown_picture.h"

namespace hosts {

class SharpScaler {
 public:
  // The picture's size and the size it is shown at.
  void SetSizes(int source_width, int source_height, int shown_width, int shown_height);
  int ShownWidth() const { return int(columns_.size()); }
  int ShownHeight() const { return int(lines_.size()); }

  // The shown pixels that a change to `source` touches.
  PixelRect Touched(const PixelRect& source) const;

  // Draws the shown pixels of `area` from the picture's `pixels` (rows of the source
  // width) into `out`, which points at the shown picture's top-left pixel and has
  // rows of `out_pitch` pixels.
  void Draw(const std::uint32_t* pixels, const PixelRect& area, std::uint32_t* out,
            int out_pitch) const;

 private:
  // A shown pixel along one axis: between the picture's pixels `from` and `to`,
  // `weight` 256ths of the way to `to`.
  struct Tap {
    std::uint16_t from, to, weight;
  };
  struct Axis {
    std::vector<Tap> taps;
    std::vector<int> first_touched, last_touched;  // by source pixel
  };
  static void Build(int source, int shown, std::vector<Tap>* taps, std::vector<int>* first,
                    std::vector<int>* last);

  int source_width_ = 0;
  std::vector<Tap> columns_, lines_;
  std::vector<int> first_column_, last_column_, first_line_, last_line_;
  mutable std::vector<std::uint32_t> line_a_, line_b_;
};

// The colour `weight` 256ths of the way from `a` to `b`, each of the four bytes alike.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t odd =
      ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8;
  const std::uint32_t even =
      ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight + 0x00800080u);
  return (odd & 0x00FF00FFu) | (even & 0xFF00FF00u);
}

}  // namespace hosts
