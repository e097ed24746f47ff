// The shape of the 80x25 colour text screen, which text memory and every stored
// screen share: rows of 80 cells, each a character byte and an attribute byte.
#pragma once

namespace kesh {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int RowBytes = 2 * ScreenColumns;

}  // namespace kesh
