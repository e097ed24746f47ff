#include "hosts/window/picture_layout.h"

#include <algorithm>

namespace hosts {
namespace {

// Width for a height at 4:3, rounded to the nearest pixel.
int WidthAt43(int height) {
  return (height * 4 + 1) / 3;
}

constexpr int TextLines = 400;

}  // namespace

PixelRect LayOutPicture(int picture_width, int picture_height, int window_width, int window_height,
                        Scale scale) {
  if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) {
    return {0, 0, 0, 0};
  }
  // The largest 4:3 area.
  int height = std::min(window_height, window_width * 3 / 4);
  if (scale == Scale::Integer) {
    const int lines = height / picture_height;
    if (lines >= 1) height = lines * picture_height;
  }
  const int width = std::min(WidthAt43(height), window_width);
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

void DefaultWindowSize(int desktop_width, int desktop_height, int* width, int* height) {
  // Room for the window's frame and the desktop's panels.
  const int room_width = desktop_width - 32, room_height = desktop_height - 64;
  int lines = std::min(room_height / TextLines, room_width * 3 / 4 / TextLines);
  if (lines >= 1) {
    *height = lines * TextLines;
  } else {
    *height = std::max(240, std::min(room_height, room_width * 3 / 4));
  }
  *width = WidthAt43(*height);
}

}  // namespace hosts
