// Rectangles of pixels as failing tests print them.
#pragma once

#include <ostream>

#include "hosts/window/shown_picture.h"

namespace hosts {

inline void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << "}";
}

}  // namespace hosts
