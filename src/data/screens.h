// The stored text screens, built from the .screen and item sources in this folder.
#pragma once

#include <cstdint>

#include "data/menu_shape.h"

namespace kesh {

// 25 rows of 80 cells, character then attribute: cell (r, c) at 160*r + 2*c.
constexpr int ScreenImageBytes = ScreenRows * RowBytes;

extern const std::uint8_t MenuImage[ScreenImageBytes];
extern const std::uint8_t BarBlock[3 * RowBytes];  // rows 22 to 24 of MenuImage
// One block per category; row r (item r + 1) is a strip's 16 cells at offset 160*r.
constexpr int ItemListBlockBytes = (ItemsPerCategory - 1) * RowBytes + 2 * StripColumns;
extern const std::uint8_t ItemListBlock[CategoryCount][ItemListBlockBytes];
extern const std::uint8_t BriefingImage[ScreenImageBytes];

}  // namespace kesh
