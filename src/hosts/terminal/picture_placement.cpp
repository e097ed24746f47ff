#include "hosts/terminal/picture_placement.h"

#include <algorithm>

namespace hosts {
namespace {

constexpr int ScreenColumns = 80, ScreenRows = 25;

// A terminal one row short of the text screen still has the room for the picture.
bool Usable(CellSize cell, int terminal_columns, int terminal_lines) {
  return cell.width > 0 && cell.height > 0 && terminal_columns >= ScreenColumns &&
         terminal_lines >= ScreenRows - 1;
}

// The rows of the text screen's space: all 25, or all the terminal has.
int AreaRows(int terminal_lines) {
  return std::min(ScreenRows, terminal_lines);
}

// Centres `size` pixels in `cells` cells of `cell` pixels that start at `first`:
// the cell it starts in and the pixels into it.
void Centre(int first, int cells, int cell, int size, int* at, int* offset) {
  const int margin = (cells * cell - size) / 2;
  *at = first + margin / cell;
  *offset = margin % cell;
}

}  // namespace

CellSize BelievableCell(CellSize cell) {
  if (cell.width <= 0 || cell.height <= 0) return {};
  const int by = std::max((cell.width + MaxCell.width - 1) / MaxCell.width,
                          (cell.height + MaxCell.height - 1) / MaxCell.height);
  return {std::max(1, cell.width / by), std::max(1, cell.height / by)};
}

PicturePlacement PlaceOnCells(CellSize cell, int terminal_columns, int terminal_lines) {
  if (!Usable(cell, terminal_columns, terminal_lines)) return {};
  PicturePlacement place;
  // Of the heights in whole rows, the tallest whose 4:3 width in whole columns
  // fits; the columns are those nearest 4:3.
  const int area_rows = AreaRows(terminal_lines);
  for (int rows = area_rows; rows >= 1; --rows) {
    const int height = rows * cell.height;
    const int columns = (height * 4 + cell.width * 3 / 2) / (cell.width * 3);
    if (columns <= ScreenColumns && columns >= 1) {
      place.rows = rows;
      place.columns = columns;
      break;
    }
  }
  if (place.rows == 0) return {};
  place.width = place.columns * cell.width;
  place.height = place.rows * cell.height;
  const int left = (terminal_columns - ScreenColumns) / 2;
  const int top = (terminal_lines - area_rows) / 2;
  Centre(left, ScreenColumns, cell.width, place.width, &place.column, &place.offset_x);
  Centre(top, area_rows, cell.height, place.height, &place.row, &place.offset_y);
  return place;
}

PicturePlacement PlaceInPixels(CellSize cell, int terminal_columns, int terminal_lines) {
  if (!Usable(cell, terminal_columns, terminal_lines)) return {};
  PicturePlacement place;
  const int left = (terminal_columns - ScreenColumns) / 2;
  const int top = (terminal_lines - AreaRows(terminal_lines)) / 2;
  // A picture that reaches the terminal's last line scrolls the screen as it is
  // drawn; in a terminal of just 25 lines it keeps to 24.
  const int rows = std::min(ScreenRows, terminal_lines - 1 - top);
  const int area_width = ScreenColumns * cell.width, area_height = rows * cell.height;
  place.height = area_height;
  place.width = area_height * 4 / 3;
  if (place.width > area_width) {
    place.width = area_width;
    place.height = area_width * 3 / 4;
  }
  place.columns = (place.width + cell.width - 1) / cell.width;
  place.rows = (place.height + cell.height - 1) / cell.height;
  // Whole cells only: what is left over goes to the right and the bottom.
  place.column = left + (ScreenColumns - place.columns) / 2;
  place.row = top + (rows - place.rows) / 2;
  return place;
}

}  // namespace hosts
