#include "hosts/web/screen_text.h"

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "machine/machine.h"

namespace hosts {
namespace {

// The pager's text area: rows 1 to 21, columns 1 to 78.
constexpr int TextTopRow = 1, TextRows = 21, TextLeftColumn = 1, TextColumns = 78;

// The characters of `count` cells of a row from `column`, without the blanks at
// either end; a NUL shows as a blank.
std::string Cells(int row, int column, int count) {
  int first = column, end = column + count;
  const auto blank = [row](int c) {
    const std::uint8_t ch = machine::TextScreen[kesh::RowBytes * row + 2 * c];
    return ch == ' ' || ch == 0 || ch == 0xFF;
  };
  while (first < end && blank(first)) ++first;
  while (end > first && blank(end - 1)) --end;
  std::string out;
  for (int c = first; c < end; ++c) {
    const std::uint8_t ch = machine::TextScreen[kesh::RowBytes * row + 2 * c];
    kesh::data::AppendGlyph(ch, &out);
  }
  return out;
}

}  // namespace

std::string ScreenText(const view::ReaderView& reader) {
  if (reader.screen == view::Screen::Pager || reader.screen == view::Screen::Reward) {
    std::string text;
    for (int row = TextTopRow; row < TextTopRow + TextRows; ++row) {
      text += Cells(row, TextLeftColumn, TextColumns);
      text += '\n';
    }
    return text;
  }
  if (reader.screen == view::Screen::Menu) {
    const int category = reader.menu.category;
    const int item = reader.menu.item[category - 1];
    const int strip = kesh::StripColumns * (category - 1);
    const std::string name = Cells(kesh::CategoryRow, strip + 1, kesh::CategoryNameCells);
    std::string title = Cells(kesh::ItemAreaTopRow + item - 1, strip, kesh::StripColumns);
    if (title.empty()) title = "blank slot";
    return name + ", item " + std::to_string(item) + ": " + title;
  }
  return {};
}

}  // namespace hosts
