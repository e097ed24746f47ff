// The one line of help that a host shows beside the program's picture: the keys of
// the screen the reader is on, in UTF-8, at most 80 columns.
#pragma once

#include <cstdint>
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

// How a game stands, as the game's own flags tell it: the program says nothing of
// it, and the game goes on until Esc whatever happened.
enum class GameOutcome : std::uint8_t { Playing, PlayerDown, BothDown, EnemyDown };
GameOutcome OutcomeOf(const view::ReaderView& reader);

// The screen's hint, and in play what became of the ships and what Esc will lead to.
std::string_view Hint(const view::ReaderView& reader, HintStyle style);

}  // namespace hosts
