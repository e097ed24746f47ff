/*
 * Walks text bytes into the cells of a page, noting which byte each cell shows and where the walk
 * stopped. That stopping place is what tells whether the window is settled: the page is laid out
 * afresh from its top line's start and the two ends are compared.
 */
#include "hosts/common/page_layout.h"

#include <algorithm>

namespace hosts {
namespace {

constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t Tab = 0x09;
constexpr int TabBlanks = 8;
constexpr std::size_t TextStart = 2;

// A place in the window, counted in cells from row 1's first text cell.
struct Walk {
  int cell = 0;
  bool Full() const { return cell >= PageRows * PageColumns; }
  // The caller must check Full first, as nothing here stops a write past the last row.
  void Put(PageLayout* page, std::int32_t offset) const {
    page->shown[cell / PageColumns][cell % PageColumns] = offset;
  }
};

}  // namespace

PageLayout LayOutPage(const std::uint8_t* buffer, std::size_t text_end, std::uint16_t top_line,
                      std::size_t start) {
  PageLayout page;
  std::fill(&page.shown[0][0], &page.shown[0][0] + PageRows * PageColumns, -1);
  const std::uint16_t count = static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8));
  std::uint32_t budget = std::uint32_t{static_cast<std::uint16_t>(count - top_line)} * 80;
  std::size_t pos = start;
  Walk walk;
  while (!walk.Full()) {
    if (--budget == 0 || pos >= text_end) break;
    const std::size_t offset = pos;
    const std::uint8_t byte = buffer[pos++];
    // At cell 80, in the second row, a CR moves on to (80 / 78 + 1) * 78 = 156, the third row's
    // start.
    if (byte == CarriageReturn) {
      // The rest of the row is blank, and the byte after the CR is passed over.
      walk.cell = (walk.cell / PageColumns + 1) * PageColumns;
      // When the CR is the text's last byte, this leaves `end` one past `text_end`.
      ++pos;
    } else if (byte == Tab) {
      // A TAB is eight cells wherever it stands, not a move to a tab stop. It may run on into the
      // next row, and the window's end cuts it short.
      for (int i = 0; i < TabBlanks && !walk.Full(); ++i) {
        walk.Put(&page, static_cast<std::int32_t>(offset));
        ++walk.cell;
      }
    } else {
      walk.Put(&page, static_cast<std::int32_t>(offset));
      ++walk.cell;
    }
  }
  page.end = pos;
  return page;
}

bool PageSettled(const view::PagerLines& pager) {
  if (pager.buffer == nullptr) return false;
  const std::vector<std::size_t> starts = LineStarts(pager.buffer, pager.text_end);
  if (pager.top_line >= starts.size()) return false;
  return LayOutPage(pager.buffer, pager.text_end, pager.top_line, starts[pager.top_line]).end ==
         pager.text_pos;
}

std::vector<std::size_t> LineStarts(const std::uint8_t* buffer, std::size_t text_end) {
  std::vector<std::size_t> starts{TextStart};
  for (std::size_t i = TextStart; i < text_end; ++i) {
    // The 2 matches the walk, which passes over the CR and the byte after it.
    if (buffer[i] == CarriageReturn) starts.push_back(i + 2);
  }
  return starts;
}

}  // namespace hosts
