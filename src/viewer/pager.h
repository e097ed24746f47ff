// The text pager: any TextBuffer in a framed window of 21 rows of 78 columns, with
// a progress bar beneath it, until Esc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesh {

struct PagerVariables {
  std::uint16_t LineCount;   // the buffer's line count, read once at entry
  std::uint16_t TopLine;     // where the next render starts
  std::uint16_t BottomLine;  // set by every render; the keys and the bar work from it
  std::uint16_t TextPos;     // offset of the next byte the render reads
  std::uint32_t CharBudget;  // bytes the current render may still read
};

extern PagerVariables Pager;

// Pages the text of `buffer`, whose text ends at offset `text_end`; the window shows
// blanks past that end. Returns on Esc. The buffer is only read.
void ViewText(const std::uint8_t* buffer, std::size_t text_end);

// Offset of the first byte of line n: 2 for line 0, else two past the n-th CR.
std::uint16_t LineOffset(std::uint16_t n);

// The text being paged, or last paged, and where it ends: for whoever reads it
// along with the window.
const std::uint8_t* PagedText();
std::size_t PagedTextEnd();

void RenderPage();
void ClearTextArea();
void DrawPagerFrame(std::uint16_t bottom, std::uint16_t count);

}  // namespace kesh
