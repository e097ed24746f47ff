// Where mode 13h's picture goes in the terminal: at 4:3, as large as the terminal's
// cells allow within the 80x25 cells of the text screen, centred where the text
// screen is.
#pragma once

#include "hosts/terminal/terminal_abilities.h"

namespace hosts {

// The largest cell believed, in pixels: a screen of 5120x3200 holds the 80x25 text
// screen in cells of this size. A terminal that claims larger cells is taken to have
// cells of its proportions within this, so that no picture outgrows such a screen.
constexpr CellSize MaxCell{64, 128};
CellSize BelievableCell(CellSize cell);

struct PicturePlacement {
  int column = 0, row = 0;         // the cell of the top-left corner, from 0
  int offset_x = 0, offset_y = 0;  // pixels into that cell
  int columns = 0, rows = 0;       // the cells the picture is stretched over
  int width = 0, height = 0;       // the pixels it covers
  bool operator==(const PicturePlacement&) const = default;
};

// For a terminal that stretches a picture over whole cells: the number of cells
// whose pixels come nearest 4:3 at the largest size. `terminal_columns` x
// `terminal_lines` is the terminal's size in cells; the text screen is centred in it.
// An empty placement when the cell size is unknown or the terminal is too small.
PicturePlacement PlaceOnCells(CellSize cell, int terminal_columns, int terminal_lines);

// For a picture drawn pixel for pixel from the top-left corner of a cell: the
// largest 4:3 size in pixels that fits the text screen's cells above the terminal's
// last line, from the cell where it is centred best.
PicturePlacement PlaceInPixels(CellSize cell, int terminal_columns, int terminal_lines);

}  // namespace hosts
