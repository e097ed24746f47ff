#include "hosts/terminal/cell_writer.h"

#include <utility>

#include "hosts/terminal/utf8.h"

// After the standard headers: curses defines macros with common names.
#include <curses.h>

namespace hosts {
namespace {

// A move that a description cannot give costs more than any it can.
constexpr std::size_t Impossible = 1 << 20;

// Blanks to write again from here on cost more than erasing them and moving on.
constexpr int ErasedBlanksAtLeast = 10;

}  // namespace

CellWriter::CellWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

void CellWriter::Cleared(int lines, int columns) {
  lines_ = lines;
  columns_ = columns;
  cells_.assign(static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns), Cell{});
  cursor_known_ = false;
  look_known_ = false;
}

bool CellWriter::CanScroll() const {
  return !strings_.region.empty() && !strings_.move.empty() && !strings_.text_up.empty() &&
         !strings_.text_down.empty();
}

std::string CellWriter::Formatted(const std::string& capability, int first) const {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), first);
  return text != nullptr ? text : "";
}

std::string CellWriter::Formatted(const std::string& capability, int first, int second) const {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), first, second);
  return text != nullptr ? text : "";
}

void CellWriter::Emit(const std::string& capability, int first) {
  out_ += Formatted(capability, first);
}

void CellWriter::Emit(const std::string& capability, int first, int second) {
  out_ += Formatted(capability, first, second);
}

void CellWriter::Scroll(int top, int bottom, int count) {
  const int height = bottom - top + 1;
  if (!CanScroll() || count == 0 || height < 2 || count >= height || count <= -height) return;
  // The rows that come in are blanks in the terminal's own colours, unless it erases
  // in the current ones and those are not its own.
  Cell incoming;
  incoming.known =
      !strings_.erase_in_colour || (look_known_ && look_.background < 0 && !look_.reverse);
  Emit(strings_.region, top, bottom);
  if (count > 0) {
    Emit(strings_.move, bottom, 0);
    if (count > 1 && !strings_.text_up_n.empty()) {
      Emit(strings_.text_up_n, count);
    } else {
      for (int i = 0; i < count; ++i) out_ += strings_.text_up;
    }
    for (int row = top; row <= bottom; ++row) {
      for (int column = 0; column < columns_; ++column)
        At(row, column) = row + count <= bottom ? At(row + count, column) : incoming;
    }
  } else {
    Emit(strings_.move, top, 0);
    if (count < -1 && !strings_.text_down_n.empty()) {
      Emit(strings_.text_down_n, -count);
    } else {
      for (int i = 0; i < -count; ++i) out_ += strings_.text_down;
    }
    for (int row = bottom; row >= top; --row) {
      for (int column = 0; column < columns_; ++column)
        At(row, column) = row + count >= top ? At(row + count, column) : incoming;
    }
  }
  Emit(strings_.region, 0, lines_ - 1);
  cursor_known_ = false;
}

void CellWriter::MoveTo(int row, int column, bool printing) {
  if (cursor_known_ && row_ == row && column_ == column) return;
  // A wrap that waits puts the next character at the start of the next row; anything
  // but a character still acts on the last column.
  if (printing && cursor_known_ && column_ == columns_ && row == row_ + 1 && column == 0) return;
  std::string best = Formatted(strings_.move, row, column);
  if (best.empty()) best.assign(Impossible, ' ');
  const bool pending_wrap = cursor_known_ && column_ == columns_;
  if (cursor_known_ && !pending_wrap) {
    auto consider = [&best](std::string&& way) {
      if (!way.empty() && way.size() < best.size()) best = std::move(way);
    };
    if (row == row_) {
      consider(Formatted(strings_.move_column, column));
      if (column == 0) consider("\r");
      if (column > column_) {
        consider(column == column_ + 1 && !strings_.right_one.empty()
                     ? std::string(strings_.right_one)
                     : Formatted(strings_.right, column - column_));
        // Writing again what the cells between already show may be shorter still.
        std::string again;
        bool same = true;
        for (int c = column_; c < column && same; ++c) {
          const Cell& cell = At(row, c);
          same = cell.known && cell.look == look_ && look_known_;
          if (same) AppendUtf8(cell.glyph, &again);
          if (again.size() >= best.size()) same = false;
        }
        if (same) consider(std::move(again));
      } else if (column > 0 && !strings_.right.empty()) {
        consider("\r" + Formatted(strings_.right, column));
      }
    } else if (column == column_) {
      consider(Formatted(strings_.move_row, row));
    }
  }
  if (best.size() >= Impossible) return;
  out_ += best;
  cursor_known_ = true;
  row_ = row;
  column_ = column;
}

void CellWriter::SetLook(const Look& look) {
  if (look_known_ && look == look_) return;
  const bool reset = !look_known_ || (look_.bold && !look.bold) ||
                     (look_.reverse && !look.reverse) ||
                     (look.foreground < 0 && look_.foreground >= 0) ||
                     (look.background < 0 && look_.background >= 0);
  if (reset) {
    out_ += strings_.plain;
    if (!look_known_ || look_.foreground >= 0 || look_.background >= 0) out_ += strings_.plain_pair;
    look_ = Look{};
  }
  if (look.bold && !look_.bold) out_ += strings_.bold;
  if (look.reverse && !look_.reverse) out_ += strings_.reverse;
  if (look.foreground >= 0 && look.foreground != look_.foreground)
    Emit(strings_.foreground, look.foreground);
  if (look.background >= 0 && look.background != look_.background)
    Emit(strings_.background, look.background);
  look_ = look;
  look_known_ = true;
}

void CellWriter::Put(int row, int column, char32_t glyph, const Look& look) {
  if (row < 0 || row >= lines_ || column < 0 || column >= columns_) return;
  Cell& cell = At(row, column);
  const Cell wanted{glyph, look, true};
  if (cell == wanted) return;
  const bool last_column = column == columns_ - 1;
  // A terminal that wraps at once would scroll the whole screen after its last cell.
  if (last_column && row == lines_ - 1 && strings_.auto_margins && !strings_.wrap_at_next) return;
  MoveTo(row, column);
  if (!cursor_known_) return;
  SetLook(look);
  AppendUtf8(glyph, &out_);
  cell = wanted;
  if (!last_column) {
    ++column_;
  } else if (strings_.auto_margins && strings_.wrap_at_next) {
    column_ = columns_;
  } else if (strings_.auto_margins) {
    ++row_;
    column_ = 0;
  }
}

void CellWriter::PutRow(int row, int column, const char32_t* glyphs, const Look* const* looks,
                        int count) {
  if (row < 0 || row >= lines_) return;
  for (int i = 0; i < count;) {
    const Look& look = *looks[i];
    // An erase leaves the terminal's own colours where it does not erase in the
    // current ones.
    const bool erasable = !strings_.erase.empty() && (strings_.erase_in_colour || look == Look{}) &&
                          glyphs[i] == U' ';
    int end = i;
    int last_wrong = -1;
    while (erasable && end < count && glyphs[end] == U' ' && *looks[end] == look) {
      const int c = column + end;
      if (c >= 0 && c < columns_ && !(At(row, c) == Cell{U' ', look, true})) last_wrong = end;
      ++end;
    }
    if (last_wrong - i + 1 >= ErasedBlanksAtLeast && column + i >= 0 &&
        column + last_wrong < columns_ && !(At(row, column + i) == Cell{U' ', look, true})) {
      MoveTo(row, column + i, false);
      if (cursor_known_) {
        SetLook(look);
        Emit(strings_.erase, last_wrong - i + 1);
        for (int c = column + i; c <= column + last_wrong; ++c) At(row, c) = Cell{U' ', look, true};
      }
      i = last_wrong + 1;
      continue;
    }
    Put(row, column + i, glyphs[i], look);
    ++i;
  }
}

void CellWriter::Plain() {
  if (look_known_ && look_ == Look{}) return;
  out_ += strings_.plain;
  out_ += strings_.plain_pair;
  look_ = Look{};
  look_known_ = true;
}

std::string CellWriter::Take() {
  return std::exchange(out_, {});
}

}  // namespace hosts
