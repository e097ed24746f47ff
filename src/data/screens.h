// The stored text screens, built from the .screen and item sources in this folder.
#pragma once

#include <cstdint>

namespace kesh {

// 25 rows of 80 cells, character then attribute: cell (r, c) at 160*r + 2*c.
constexpr int ScreenImageBytes = 4000;

extern const std::uint8_t MenuImage[ScreenImageBytes];
extern const std::uint8_t BarBlock[480];  // rows 22 to 24 of MenuImage
// One block per category; row r (item r + 1) is 16 cells at offset 160*r.
extern const std::uint8_t ItemListBlock[5][992];
extern const std::uint8_t BriefingImage[ScreenImageBytes];

}  // namespace kesh
