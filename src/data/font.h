// The VGA's 8x16 character set in code page 437 order; bit 7 of each row is the leftmost pixel.
#pragma once

#include <cstdint>

namespace kesh::data {

extern const std::uint8_t VgaFont[256][16];

}  // namespace kesh::data
