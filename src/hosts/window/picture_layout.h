// Where the picture goes in the window: a 4:3 area centred on black. Fit scaling
// takes the largest 4:3 area that fits; integer scaling gives the picture's lines a
// whole number of repeats (the largest that fits; a window lower than the picture
// shrinks it), with the width following at 4:3. Either way the drawing repeats the
// pixels a whole number of times and smooths only the rest (sharp_scaler.h).
#pragma once

#include "hosts/common/conveniences.h"
#include "hosts/window/shown_picture.h"

namespace hosts {

PixelRect LayOutPicture(int picture_width, int picture_height, int window_width, int window_height,
                        Scale scale);

// A window size for the text picture that fits in the given desktop area: the
// largest whole-number multiple of its 400 lines, at 4:3.
void DefaultWindowSize(int desktop_width, int desktop_height, int* width, int* height);

}  // namespace hosts
