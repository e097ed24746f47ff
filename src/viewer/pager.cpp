#include "viewer/pager.h"

#include <algorithm>
#include <cstring>

#include "data/menu_shape.h"
#include "data/screens.h"
#include "machine/machine.h"
#include "viewer/text_buffer.h"

namespace kesh {

PagerVariables Pager;

namespace {

constexpr int WindowRows = 21;
constexpr std::uint8_t TextAttribute = 0x03;
constexpr std::uint8_t Blank = 0x20;
constexpr std::uint8_t BarCharacter = 0xB2;
constexpr std::uint8_t BarAttribute = 0x38;
constexpr std::uint8_t BarBlankAttribute = 0x0F;
constexpr int BarCells = 78;
constexpr int AreaStart = 1 * RowBytes + 2;  // row 1, column 1
constexpr int AreaEnd = 22 * RowBytes;       // the first cell of row 22
constexpr int BarRow = 23;
constexpr int TabBlanks = 8;

const std::uint8_t* Text = nullptr;  // the buffer being paged
std::size_t TextEnd = 0;

// The render knows a frame cell by its attribute alone: the text area holds 03h.
bool IsTextCell(int position) {
  return position < AreaEnd && machine::TextScreen[position + 1] == TextAttribute;
}

void PutCell(int position, std::uint8_t character) {
  machine::TextScreen[position] = character;
  machine::TextScreen[position + 1] = TextAttribute;
}

// An ordinary character's advance: one cell, and over the borders when they follow.
int Advance(int position) {
  position += 2;
  if (!IsTextCell(position)) position += 4;
  return position;
}

void CopyFromMenuImage(int row, int column, int cells) {
  const int offset = row * RowBytes + column * 2;
  std::memcpy(machine::TextScreen + offset, MenuImage + offset,
              static_cast<std::size_t>(cells) * 2);
}

}  // namespace

std::uint16_t LineOffset(std::uint16_t n) {
  if (n == 0) return TextStart;
  const std::uint8_t* at = Text + TextStart;
  const std::uint8_t* end = Text + TextEnd;
  std::uint32_t left = n;
  // Whole blocks are counted, which the compiler turns into vector compares; the
  // block that holds the n-th CR is then searched for it.
  constexpr std::ptrdiff_t Block = 256;
  while (end - at >= Block) {
    const auto in_block = static_cast<std::uint32_t>(std::count(at, at + Block, CarriageReturn));
    if (in_block >= left) break;
    left -= in_block;
    at += Block;
  }
  for (;;) {
    const void* cr = std::memchr(at, CarriageReturn, static_cast<std::size_t>(end - at));
    // The callers never ask past the last line, so the scan always finds its CR.
    if (cr == nullptr) return static_cast<std::uint16_t>(TextEnd);
    at = static_cast<const std::uint8_t*>(cr) + 1;
    if (--left == 0) return static_cast<std::uint16_t>(at - Text + 1);
  }
}

const std::uint8_t* PagedText() {
  return Text;
}

std::size_t PagedTextEnd() {
  return TextEnd;
}

void ClearTextArea() {
  for (int position = 1 * RowBytes; position < AreaEnd; position += 2) PutCell(position, Blank);
}

void DrawPagerFrame(std::uint16_t bottom, std::uint16_t count) {
  for (int row = 1; row <= WindowRows; ++row) {
    CopyFromMenuImage(row, 0, 1);
    CopyFromMenuImage(row, 79, 1);
  }
  CopyFromMenuImage(22, 0, 80);
  CopyFromMenuImage(BarRow, 0, 1);
  CopyFromMenuImage(BarRow, 79, 1);
  CopyFromMenuImage(24, 0, 80);

  std::uint32_t cells;
  if (bottom == count) {
    cells = BarCells;
  } else if (bottom == 0) {
    cells = 0;
  } else {
    cells = std::uint32_t{bottom} * 80 / (std::uint32_t{count} * 80 / 78);
  }
  std::uint8_t* bar = machine::TextScreen + BarRow * RowBytes + 2;
  for (std::uint32_t i = 0; i < BarCells; ++i) {
    bar[2 * i] = i < cells ? BarCharacter : Blank;
    bar[2 * i + 1] = i < cells ? BarAttribute : BarBlankAttribute;
  }
}

void RenderPage() {
  int position = AreaStart;
  Pager.CharBudget =
      std::uint32_t{static_cast<std::uint16_t>(Pager.LineCount - Pager.TopLine)} * 80;
  Pager.BottomLine = Pager.TopLine + WindowRows < Pager.LineCount
                         ? static_cast<std::uint16_t>(Pager.TopLine + WindowRows)
                         : Pager.LineCount;
  bool budget_spent = false;
  while (position < AreaEnd) {
    // A budget that starts at 0 wraps here and so sets no limit.
    if (--Pager.CharBudget == 0 || Pager.TextPos >= TextEnd) {
      budget_spent = true;
      break;
    }
    const std::uint8_t byte = Text[Pager.TextPos++];
    if (byte == CarriageReturn) {
      do {
        PutCell(position, Blank);
        position += 2;
      } while (IsTextCell(position));
      ++Pager.TextPos;  // the byte after a CR is its LF, whatever it is
      position += 4;
    } else if (byte == Tab) {
      for (int i = 0; i < TabBlanks && position < AreaEnd; ++i) {
        PutCell(position, Blank);
        position = Advance(position);
      }
    } else {
      PutCell(position, byte);
      position = Advance(position);
    }
  }
  if (budget_spent) {
    while (position < AreaEnd) {
      PutCell(position, Blank);
      position = Advance(position);
    }
  }
  DrawPagerFrame(Pager.BottomLine, Pager.LineCount);
}

void ViewText(const std::uint8_t* buffer, std::size_t text_end) {
  Text = buffer;
  TextEnd = text_end;
  Pager.LineCount = StoredLineCount(buffer);
  Pager.TextPos = TextStart;
  Pager.TopLine = 0;
  ClearTextArea();
  DrawPagerFrame(0, Pager.LineCount);
  RenderPage();

  const std::uint16_t count = Pager.LineCount;
  for (;;) {
    const std::uint8_t scan = machine::ReadKey();
    const std::uint16_t bottom = Pager.BottomLine;
    if (scan == machine::scan::PgUp) {
      if (bottom <= WindowRows) continue;
      Pager.TopLine =
          bottom > 2 * WindowRows ? static_cast<std::uint16_t>(bottom - 2 * WindowRows) : 0;
      Pager.TextPos = LineOffset(Pager.TopLine);
    } else if (scan == machine::scan::PgDn) {
      if (bottom == count) continue;
      if (bottom < count - WindowRows) {
        // Goes on from the first byte that the last page did not show.
        Pager.TopLine = bottom;
      } else {
        Pager.TopLine = static_cast<std::uint16_t>(count - WindowRows);
        Pager.TextPos = LineOffset(Pager.TopLine);
      }
    } else if (scan == machine::scan::Up) {
      if (bottom <= WindowRows) continue;
      Pager.TopLine = static_cast<std::uint16_t>(bottom - (WindowRows + 1));
      Pager.TextPos = LineOffset(Pager.TopLine);
    } else if (scan == machine::scan::Down) {
      if (bottom == count) continue;
      Pager.TopLine = static_cast<std::uint16_t>(bottom - (WindowRows - 1));
      Pager.TextPos = LineOffset(Pager.TopLine);
    } else if (scan == machine::scan::Home) {
      Pager.TopLine = 0;
      Pager.TextPos = TextStart;
    } else if (scan == machine::scan::End) {
      Pager.TopLine = count >= WindowRows ? static_cast<std::uint16_t>(count - WindowRows) : 0;
      Pager.TextPos = LineOffset(Pager.TopLine);
    } else if (scan == machine::scan::Esc) {
      return;
    } else {
      continue;
    }
    RenderPage();
  }
}

}  // namespace kesh
