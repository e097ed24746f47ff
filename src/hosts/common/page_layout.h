// Where the pager puts the bytes of a text in its window: the same walk as its
// render, from a given byte, over 21 rows of 78 cells. A host uses it to find the
// cells of a match on the screen, and to tell whether the window starts at its top
// line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader_view/reader_view.h"

namespace hosts {

constexpr int PageRows = 21, PageColumns = 78;

struct PageLayout {
  // The buffer offset of the byte each cell shows (a TAB's blanks show the TAB), or
  // -1 for a blank that stands for no byte; row 0 here is the screen's row 1.
  std::int32_t shown[PageRows][PageColumns];
  std::size_t end;  // the first byte the render did not read
};

// The page the pager renders from `start` with `top_line` as its top line, in a
// buffer (line count first) whose text ends at `text_end`.
PageLayout LayOutPage(const std::uint8_t* buffer, std::size_t text_end, std::uint16_t top_line,
                      std::size_t start);

// Whether the pager's window starts at its top line, as after any key but a PgDn
// that ends short of the last page: the page laid out from there ends where the
// pager's last render ended.
bool PageSettled(const view::PagerLines& pager);

// The offsets at which each line starts in the buffer, line 0 at 2, one more than
// the line count: the last stands for the bytes after the last line end.
std::vector<std::size_t> LineStarts(const std::uint8_t* buffer, std::size_t text_end);

}  // namespace hosts
