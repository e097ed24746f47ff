// What changed between two pictures of the same size, as a few rectangles: what a
// terminal that keeps the last picture needs to be sent to show the next.
#pragma once

#include <cstdint>
#include <vector>

namespace hosts {

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};

// Rectangles that together cover every pixel where `before` and `after` differ,
// neither overlapping nor reaching past the picture. Both are rows of `width` * 3
// bytes of red, green and blue.
std::vector<Area> ChangedAreas(const std::uint8_t* before, const std::uint8_t* after, int width,
                               int height);

}  // namespace hosts
