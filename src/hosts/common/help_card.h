// F1's card: the keys of the screen the reader is on, which a host draws over the
// program's picture until the next key, where no hint line fits or none is wanted.
// The machine's screen stays as it is under it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/hints.h"
#include "reader_view/reader_view.h"

namespace hosts {

// The card's lines, the first its heading, none wider than CardColumns.
// `window_keys`: the host's own F11 and F12 are named too.
constexpr int CardColumns = 36;
std::vector<std::u32string> HelpCard(view::Screen screen, HintStyle style, bool window_keys);

// F1's make code, which opens the card unless the program is to have it.
constexpr std::uint8_t HelpMakeCode = 0x3B;

// The card as a picture: white on blue in the VGA's 8x16 glyphs, framed.
struct CardPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes
};
CardPicture DrawHelpCard(const std::vector<std::u32string>& lines);

}  // namespace hosts
