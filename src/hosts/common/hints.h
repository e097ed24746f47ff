// The one line of help that a host shows beside the program's picture: the keys of
// the screen the reader is on, in UTF-8, at most 80 columns.
#pragma once

#include <string_view>

#include "reader_view/reader_view.h"

namespace hosts {

struct HintStyle {
  bool touch = false;       // a touch screen: taps and swipes instead of keys
  bool reader_keys = true;  // the pager's extra keys are on
  bool mouse = true;        // clicks and the wheel are on
  bool find = false;        // / searches (in the pager, and the issue from the menu)
};

std::string_view Hint(view::Screen screen, HintStyle style);

}  // namespace hosts
