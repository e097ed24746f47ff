// Where the picture goes in the window: the largest 4:3 area that fits, centred on
// black. Where the window is tall enough the picture's lines are repeated a whole
// number of times, so every line of the VGA is equally thick; the width follows at
// 4:3. The columns are first repeated a whole number of times to at least the shown
// width, then smoothed down to it, which keeps them sharp.
#pragma once

namespace hosts {

struct PictureLayout {
  int x, y, width, height;  // the shown area, in the window's pixels
  int repeat_x, repeat_y;   // whole-number enlargement before the final fit
};

PictureLayout LayOutPicture(int picture_width, int picture_height, int window_width,
                            int window_height);

// A window size for the text picture that fits in the given desktop area: the
// largest whole-number multiple of its 400 lines, at 4:3.
void DefaultWindowSize(int desktop_width, int desktop_height, int* width, int* height);

}  // namespace hosts
