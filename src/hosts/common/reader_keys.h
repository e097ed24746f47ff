// While an article or the reward text is paged, the keys that the pager ignores also
// work as a pager user expects: Space and f page down, b up, j and k move a line,
// g and < go to the start, G and > to the end, q goes back. Everywhere else every key
// stays the original's: at the menu, at the briefing and in play, q, Space and the
// letters feed or break the access sequence, or steer the game.
#pragma once

#include <cstdint>
#include <optional>

#include "hosts/common/key_tap.h"
#include "reader_view/reader_view.h"

namespace hosts {

// The pager's key that a typed `character` stands for on the reader's screen now;
// nothing when the key goes to the program as it is.
std::optional<KeyTap> ReaderKey(const view::ReaderView& reader, std::uint8_t character);

}  // namespace hosts
