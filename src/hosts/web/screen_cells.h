// The text screen as real text for the page's text view: each row's 80 cells as
// their glyphs in UTF-8, one code point a cell, and their attributes as they are.
#pragma once

#include <cstdint>
#include <string>

namespace hosts {

struct ScreenCells {
  std::string rows;        // 25 rows of 80 code points, each ended by a line feed
  std::string attributes;  // 2000 bytes, row by row: background * 16 + foreground
};

ScreenCells CellsOf(const std::uint8_t* text_screen);

}  // namespace hosts
