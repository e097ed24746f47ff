#include "hosts/terminal/screen_painter.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "data/cp437.h"
#include "hosts/terminal/row_shift.h"
#include "hosts/terminal/terminal_session.h"
#include "machine/host.h"
#include "text/utf8.h"

namespace hosts {
namespace {

// Less than a row's worth of cells put right is not worth trying a scroll for.
constexpr int ScrollGainInCells = ScreenPainter::Columns;

}  // namespace

ScreenPainter::ScreenPainter(TerminalSession& session, TerminalStrings strings)
    : session_(session), palette_(session.palette()), writer_(std::move(strings)) {}

void ScreenPainter::Present(std::string_view hint) {
  if (session_.Lines() != lines_ || session_.Columns() != columns_) {
    lines_ = session_.Lines();
    columns_ = session_.Columns();
    repaint_ = true;
  }
  const Showing wanted = lines_ < Rows || columns_ < Columns             ? Showing::TooSmall
                         : machine::VideoMode() == machine::GraphicsMode ? Showing::Picture
                                                                         : Showing::Text;
  const bool all = repaint_ || wanted != showing_;
  // One write for it all: a terminal shows no half-drawn screen, and reads it at once.
  std::string out = std::exchange(first_, {});
  if (all) {
    out += session_.Clear();
    // The cells kept are the text screen's and the line under it, centred.
    writer_.Cleared(lines_, columns_, (lines_ - Rows) / 2, (columns_ - Columns) / 2);
  }
  switch (wanted) {
    case Showing::TooSmall:
      if (all) {
        char size[64];
        std::snprintf(size, sizeof size, "(this one is %dx%d)", columns_, lines_);
        DrawNotice("Please make the terminal at least 80x25", size);
      }
      break;
    case Showing::Picture:
      if (all && !pictures_elsewhere_)
        DrawNotice("The display shows a graphics picture,", "which a text terminal cannot show.");
      break;
    case Showing::Text:
    case Showing::Nothing:
      DrawCells(all);
      DrawHint(hint);
      break;
  }
  showing_ = wanted;
  repaint_ = false;
  out += writer_.Drain();
  session_.Write(out);
}

void ScreenPainter::SendPending() {
  if (!first_.empty()) session_.Write(std::exchange(first_, {}));
}

void ScreenPainter::Plain() {
  writer_.Plain();
  session_.Write(writer_.Drain());
}

ScreenPainter::Cell ScreenPainter::ScreenCellAt(int row, int column) const {
  const int r = row - (lines_ - Rows) / 2, c = column - (columns_ - Columns) / 2;
  if (showing_ != Showing::Text || r < 0 || r >= Rows || c < 0 || c >= Columns) return {-1, -1};
  return {r, c};
}

// Under the screen, centred on it, in the terminal's own colours; a terminal of
// exactly 25 rows has no room for it.
void ScreenPainter::DrawHint(std::string_view hint) {
  const int row = (lines_ - Rows) / 2 + Rows;
  if (row >= lines_) return;
  std::u32string text = kesh::utf8::Decode(hint);
  if (text.size() > static_cast<std::size_t>(Columns)) text.resize(Columns);
  char32_t glyphs[Columns];
  const Look* looks[Columns];
  static const Look plain;
  const std::size_t start = (Columns - text.size()) / 2;
  for (std::size_t c = 0; c < static_cast<std::size_t>(Columns); ++c) {
    glyphs[c] = c >= start && c < start + text.size() ? text[c - start] : U' ';
    looks[c] = &plain;
  }
  writer_.PutRow(row, (columns_ - Columns) / 2, glyphs, looks, Columns);
}

void ScreenPainter::DrawNotice(const char* first, const char* second) {
  const char* lines[2] = {first, second};
  const int top = (lines_ - 2) / 2;
  for (int i = 0; i < 2; ++i) {
    const int length = static_cast<int>(std::strlen(lines[i]));
    const int shown = length < columns_ ? length : columns_;
    for (int c = 0; c < shown; ++c)
      writer_.Put(top + i, (columns_ - shown) / 2 + c, static_cast<unsigned char>(lines[i][c]),
                  Look{});
  }
}

void ScreenPainter::DrawCells(bool all) {
  const int top = (lines_ - Rows) / 2, left = (columns_ - Columns) / 2;
  const std::uint8_t* screen = machine::TextScreen;
  if (!all && std::memcmp(shown_, screen, sizeof shown_) == 0) return;
  std::optional<RowShift> shift;
  const bool within_columns = writer_.CanScrollColumns();
  if (!all && writer_.CanScroll())
    shift = FindRowShift(shown_, screen, ScrollGainInCells, within_columns);
  if (!shift) {
    WriteRows(writer_, top, left);
  } else {
    // The scroll is taken only where it comes out shorter than writing the rows again.
    CellWriter scrolled = writer_;
    if (within_columns) {
      scrolled.Scroll(top + shift->top, top + shift->bottom, left + shift->left,
                      left + shift->right, shift->count);
    } else {
      // Rows scroll the terminal's whole width: the blanks beside the screen must
      // stay blanks in the terminal's own colours.
      if (columns_ > Columns) scrolled.Plain();
      scrolled.Scroll(top + shift->top, top + shift->bottom, shift->count);
    }
    WriteCells(scrolled, top, left);
    // Writing the rows again is given up as soon as it costs more.
    CellWriter unscrolled = writer_;
    if (!WriteRows(unscrolled, top, left, scrolled.PendingBytes()) ||
        scrolled.PendingBytes() < unscrolled.PendingBytes()) {
      writer_ = std::move(scrolled);
    } else {
      writer_ = std::move(unscrolled);
    }
  }
  std::memcpy(shown_, screen, sizeof shown_);
}

bool ScreenPainter::WriteRows(CellWriter& writer, int top, int left, std::size_t at_most) {
  if (!writer.HoldsMargins()) return WriteCells(writer, top, left, at_most);
  // Margins left set keep the cursor to moves by place; with the rows written again,
  // giving them back first may come out shorter.
  CellWriter released = writer;
  released.ReleaseMargins();
  const bool released_fits = WriteCells(released, top, left, at_most);
  const std::size_t bound = released_fits ? released.PendingBytes() : at_most;
  if (!WriteCells(writer, top, left, bound) ||
      (released_fits && released.PendingBytes() < writer.PendingBytes())) {
    if (!released_fits) return false;
    writer = std::move(released);
  }
  return true;
}

bool ScreenPainter::WriteCells(CellWriter& writer, int top, int left, std::size_t at_most) {
  const std::uint8_t* screen = machine::TextScreen;
  for (int r = 0; r < Rows; ++r) {
    if (writer.PendingBytes() > at_most) return false;
    char32_t glyphs[Columns];
    const Look* looks[Columns];
    for (int c = 0; c < Columns; ++c) {
      const std::uint8_t character = screen[r * kesh::RowBytes + 2 * c];
      // Every code goes out as its picture, never as itself, so no byte of the text
      // can act on the terminal.
      const char32_t glyph = kesh::data::Cp437ToUnicode[character];
      glyphs[c] = glyph == 0 ? U' ' : glyph;
      looks[c] = &LookFor(screen[r * kesh::RowBytes + 2 * c + 1]);
    }
    writer.PutRow(top + r, left, glyphs, looks, Columns);
  }
  return true;
}

const Look& ScreenPainter::LookFor(std::uint8_t attribute) {
  if (!look_known_[attribute]) {
    const CellLook look = LookOf(palette_, attribute);
    looks_[attribute] = Look{look.foreground, look.background, look.bold, look.reverse};
    look_known_[attribute] = true;
  }
  return looks_[attribute];
}

}  // namespace hosts
