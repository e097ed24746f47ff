// The machine's display drawn into the terminal: the 80x25 text screen centred, cell
// by cell as glyphs, or a notice when the terminal is too small or the display holds
// a picture that text cannot show.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "hosts/terminal/colour_map.h"
#include "machine/machine.h"

namespace hosts {

class ScreenPainter {
 public:
  explicit ScreenPainter(Palette palette);

  // Brings the terminal up to the display as it is now, sending only what changed.
  void Present();
  // The next Present draws everything again, the terminal cleared first (after a
  // resize, or when the terminal comes back from a stop).
  void Repaint() { repaint_ = true; }
  // On a terminal that shows mode 13h's picture itself, the cells stay blank for it.
  void LeavePicturesToTerminal() { pictures_elsewhere_ = true; }

  static constexpr int Columns = 80, Rows = 25;

 private:
  enum class Showing { Nothing, Text, Picture, TooSmall };
  struct Style {
    bool known = false;
    int pair = 0;
    bool bold = false;
    bool reverse = false;
  };

  void DrawCells(bool all);
  void DrawNotice(const char* first, const char* second);
  const Style& StyleOf(std::uint8_t attribute);
  int PairFor(int foreground, int background);

  Palette palette_;
  Style styles_[256];
  std::map<std::pair<int, int>, int> pairs_;
  std::uint8_t shown_[machine::TextScreenBytes] = {};
  Showing showing_ = Showing::Nothing;
  bool repaint_ = true;
  bool pictures_elsewhere_ = false;
  int lines_ = 0, columns_ = 0;
};

}  // namespace hosts
