// The program's icon as a window sets it, drawn at build time from the source that
// the installed icons come from.
#pragma once

#include <cstdint>

namespace kesh {

constexpr int IconSize = 64;
// IconSize rows of IconSize pixels, each red, green, blue and alpha.
extern const std::uint8_t IconPixels[IconSize * IconSize * 4];

}  // namespace kesh
