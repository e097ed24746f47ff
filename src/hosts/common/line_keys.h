// The pager's own keys that bring a line of the paged text to the top of its window,
// as few as there are, worked out from the pager's key table: Home and End go to
// either end, Up and Down a line, PgUp and PgDn a page. The last page stops the
// way down, so a line below its top brings the last page.
#pragma once

#include <cstdint>
#include <vector>

#include "reader_view/reader_view.h"

namespace hosts {

// The window's top line once the pager has been asked to bring `line` to the top:
// the line itself, or the last page's top line when it lies below that.
std::uint16_t ReachableTop(std::uint16_t line_count, std::uint16_t line);

// The make codes, in order, that take the pager from `now` to `line` at the top.
// `settled` says that the window shows its top line at its top, as after any key
// but a PgDn that ends short of the last page (which goes on from the byte that
// did not fit, and may show another line there); the keys always end settled.
std::vector<std::uint8_t> KeysToLine(const view::PagerLines& now, bool settled, std::uint16_t line);

}  // namespace hosts
