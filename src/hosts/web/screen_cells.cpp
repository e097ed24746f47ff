/*
 * Splits the screen's character and attribute pairs into two strings in the same cell order, with
 * line feeds in the text only.
 */
#include "hosts/web/screen_cells.h"

#include "data/cp437.h"
#include "data/text_screen.h"

namespace hosts {

ScreenCells CellsOf(const std::uint8_t* text_screen) {
  ScreenCells cells;
  // Room for three UTF-8 bytes a glyph and the line feed: 241 a row.
  cells.rows.reserve(kesh::ScreenRows * (kesh::ScreenColumns * 3 + 1));
  cells.attributes.reserve(kesh::ScreenRows * kesh::ScreenColumns);
  for (int row = 0; row < kesh::ScreenRows; ++row) {
    for (int column = 0; column < kesh::ScreenColumns; ++column) {
      const std::uint8_t* cell = text_screen + row * kesh::RowBytes + 2 * column;
      kesh::data::AppendGlyph(cell[0], &cells.rows);
      cells.attributes += static_cast<char>(cell[1]);
    }
    cells.rows += '\n';
  }
  return cells;
}

}  // namespace hosts
