// What a screen reader is told of the screen, in UTF-8: while a text is paged, the 21
// rows of its text area, one line each; at the menu, the category and the item that
// are selected. Read from the text memory as it is shown, so it says what is seen.
#pragma once

#include <string>

#include "reader_view/reader_view.h"

namespace hosts {

std::string ScreenText(const view::ReaderView& reader);

}  // namespace hosts
