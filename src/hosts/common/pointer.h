// The mouse (and a finger on a touch screen) as the keys a reader would have typed:
// a click on a category or an item selects it by the arrow keys that reach it from
// the current selection, and opens an item with Enter; the wheel moves the item
// highlight at the menu and scrolls a paged text three lines a notch; the right or
// middle button leaves the pager as Esc does. At the briefing a click (a tap) is the
// key its hint asks for, Enter, and starts the game; in play the pointer does nothing,
// so the game stays as it was.
#pragma once

#include "hosts/common/key_tap.h"
#include "reader_view/reader_view.h"

namespace hosts {

enum class Button : std::uint8_t { Left, Middle, Right };

// `row` and `column` name the text cell under the pointer, 0-24 and 0-79; anything
// else is outside the screen and does nothing.
KeyTaps ClickKeys(const view::ReaderView& reader, int row, int column, Button button);

// `notches` > 0 turns the wheel towards the reader (down the text), < 0 away.
KeyTaps WheelKeys(const view::ReaderView& reader, int notches);

constexpr int WheelLinesPerNotch = 3;

}  // namespace hosts
