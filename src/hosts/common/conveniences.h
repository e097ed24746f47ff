// What an interactive host adds for the person in front of it, all outside the
// program's picture and all turned into keys the program already reads. The
// headless host has none of them.
#pragma once

#include <cstdint>

namespace hosts {

// How the window fills its area: the largest 4:3 picture that fits, or whole
// multiples of the picture only.
enum class Scale : std::uint8_t { Fit, Integer };

// Where to start reading (--open): an item, from 1, and the line to bring to the top,
// from 0; category 0 for the menu as it comes.
struct StartPlace {
  std::uint8_t category = 0;
  std::uint8_t item = 0;
  std::uint16_t line = 0;
};

struct Conveniences {
  bool hints = true;        // a line naming the keys of the screen the reader is on
  bool reader_keys = true;  // q, Space, b, j, k, g, G, < and > in the pager; search, marks
  bool mouse = true;        // the wheel and clicks (taps on a touch screen)
  bool held_course = true;  // in play, a direction still held is pressed again after Fire
  bool help_card = true;    // F1 shows the keys of the screen over the picture
  bool contrast = false;    // colour pairs hard to read are drawn lighter
  Scale scale = Scale::Fit;
  StartPlace open;     // --open
  bool resume = true;  // where the last reading of the folder left off (not --fresh)
  bool speak = false;  // the screen's words spoken, in the window (--speak)
};

}  // namespace hosts
