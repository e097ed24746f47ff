// Mode 13h's picture as sixel graphics, for a terminal that has no picture of its
// own to keep: drawn at its full size in pixels, and then only the cells whose
// pixels changed drawn again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/picture_changes.h"
#include "hosts/terminal/picture_placement.h"
#include "hosts/terminal/terminal_abilities.h"

namespace hosts {

// Cells of the picture, counted from its top-left cell: columns [left, right) and
// rows [top, bottom).
struct CellArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CellArea&) const = default;
};

// The cells to draw again for the changed `areas` of the `width` x `height` source
// picture shown at `place`, overlapping ones joined.
std::vector<CellArea> CellsToRedraw(const std::vector<Area>& areas, int width, int height,
                                    const PicturePlacement& place, CellSize cell);

// Draws `cells` of the source picture `rgb` (`width` x `height`, rows of red, green,
// blue) scaled to `place`; the cursor stays where it was.
std::string SixelCells(const std::uint8_t* rgb, int width, int height,
                       const PicturePlacement& place, CellSize cell, const CellArea& cells);

}  // namespace hosts
