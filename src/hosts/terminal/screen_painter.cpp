#include "hosts/terminal/screen_painter.h"

#include <algorithm>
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
// F1's card: bright white on blue.
constexpr std::uint8_t CardAttribute = 0x1F;

}  // namespace

ScreenPainter::ScreenPainter(TerminalSession& session, TerminalStrings strings)
    : session_(session), palette_(session.palette()), writer_(std::move(strings)) {}

// The line goes under the screen, which takes 25 rows when the terminal has more.
bool ScreenPainter::HasHintRow() const {
  return session_.Lines() > Rows;
}

void ScreenPainter::Present(std::string_view hint, const std::uint8_t* screen) {
  screen_ = screen;
  if (session_.Lines() != lines_ || session_.Columns() != columns_) {
    lines_ = session_.Lines();
    columns_ = session_.Columns();
    repaint_ = true;
  }
  const bool picture = machine::VideoMode() == machine::GraphicsMode;
  // One row short, the screen is shown from row 1 when its row 0 is only a frame's
  // edge; a picture fits into the rows there are.
  const bool short_one = lines_ == Rows - 1;
  const bool fits =
      columns_ >= Columns && (lines_ >= Rows || (short_one && (picture || TopRowIsDecoration())));
  const Showing wanted = !fits ? Showing::TooSmall : picture ? Showing::Picture : Showing::Text;
  const int first_row = short_one && !picture ? 1 : 0;
  const bool all = repaint_ || wanted != showing_ || first_row != first_row_;
  first_row_ = first_row;
  origin_row_ = (lines_ - (Rows - first_row_)) / 2 - first_row_;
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
        // At one row short only a screen whose top row holds text is refused.
        const bool needs_all = columns_ >= Columns && short_one;
        char size[64];
        std::snprintf(size, sizeof size, "(this one is %dx%d)", columns_, lines_);
        DrawNotice(needs_all ? "This screen needs a terminal of at least 80x25"
                             : "Please make the terminal at least 80x24",
                   size, "Keys do nothing until then; Esc quits");
      }
      break;
    case Showing::Picture:
      if (!pictures_elsewhere_) {
        if (all)
          DrawNotice("The display shows a graphics picture,", "which a text terminal cannot show.",
                     nullptr);
        break;
      }
      // The terminal shows the picture itself, over the screen's cells: the line
      // under them is still ours.
      DrawHint(hint);
      break;
    case Showing::Text:
    case Showing::Nothing:
      DrawCells(all || std::exchange(uncover_, false));
      DrawCard();
      DrawHint(hint);
      break;
  }
  showing_ = wanted;
  repaint_ = false;
  out += writer_.Drain();
  session_.Write(out);
}

// A row with no letter and no digit is a frame's edge or a rule, nothing to read.
bool ScreenPainter::TopRowIsDecoration() {
  for (int c = 0; c < Columns; ++c) {
    const std::uint8_t character = machine::TextScreen[2 * c];
    const bool letter_or_digit =
        (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
        (character >= 'a' && character <= 'z') || (character >= 0x80 && character <= 0xA5) ||
        (character >= 0xE0 && character <= 0xEE);
    if (letter_or_digit) return false;
  }
  return true;
}

void ScreenPainter::SendPending() {
  if (!first_.empty()) session_.Write(std::exchange(first_, {}));
}

void ScreenPainter::Plain() {
  writer_.Plain();
  session_.Write(writer_.Drain());
}

ScreenPainter::Cell ScreenPainter::ScreenCellAt(int row, int column) const {
  const int r = row - origin_row_, c = column - (columns_ - Columns) / 2;
  if (showing_ != Showing::Text || r < first_row_ || r >= Rows || c < 0 || c >= Columns)
    return {-1, -1};
  return {r, c};
}

// Under the screen, centred on it, in the terminal's own colours; a terminal of
// exactly 25 rows has no room for it.
void ScreenPainter::DrawHint(std::string_view hint) {
  const int row = origin_row_ + Rows;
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

void ScreenPainter::ShowCard(std::vector<std::u32string> lines) {
  card_ = std::move(lines);
}

void ScreenPainter::HideCard() {
  card_.clear();
  uncover_ = true;
}

// Framed, white on blue as the program's own windows are, over the screen's middle.
void ScreenPainter::DrawCard() {
  if (card_.empty()) return;
  std::size_t widest = 0;
  for (const std::u32string& line : card_) widest = std::max(widest, line.size());
  // A blank column on either side of the text, inside the frame.
  const int width = std::min(static_cast<int>(widest) + 4, static_cast<int>(Columns));
  const int rows = static_cast<int>(card_.size()) + 2;
  const int top = origin_row_ + (Rows - rows) / 2;
  const int left = (columns_ - Columns) / 2 + (Columns - width) / 2;
  const Look& look = LookFor(CardAttribute);
  const Look* looks[Columns];
  for (int c = 0; c < width; ++c) looks[c] = &look;
  for (int r = 0; r < rows; ++r) {
    if (top + r < 0 || top + r >= lines_) continue;
    std::u32string text(static_cast<std::size_t>(width), U' ');
    if (r == 0 || r == rows - 1) {
      text.assign(static_cast<std::size_t>(width), U'─');
      text.front() = r == 0 ? U'┌' : U'└';
      text.back() = r == 0 ? U'┐' : U'┘';
    } else {
      text.front() = text.back() = U'│';
      const std::u32string& line = card_[static_cast<std::size_t>(r - 1)];
      for (std::size_t c = 0; c < line.size() && c + 4 <= static_cast<std::size_t>(width); ++c)
        text[c + 2] = line[c];
    }
    writer_.PutRow(top + r, left, text.data(), looks, width);
  }
}

void ScreenPainter::DrawNotice(const char* first, const char* second, const char* third) {
  const char* lines[3] = {first, second, third};
  const int count = third ? 3 : 2;
  const int top = (lines_ - count) / 2;
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(std::strlen(lines[i]));
    const int shown = length < columns_ ? length : columns_;
    for (int c = 0; c < shown; ++c)
      writer_.Put(top + i, (columns_ - shown) / 2 + c, static_cast<unsigned char>(lines[i][c]),
                  Look{});
  }
}

void ScreenPainter::DrawCells(bool all) {
  const int top = origin_row_, left = (columns_ - Columns) / 2;
  const std::uint8_t* screen = screen_;
  if (!all && std::memcmp(shown_, screen, sizeof shown_) == 0) return;
  std::optional<RowShift> shift;
  const bool within_columns = writer_.CanScrollColumns();
  if (!all && writer_.CanScroll())
    shift = FindRowShift(shown_, screen, ScrollGainInCells, within_columns);
  // Rows above the first shown are not in the terminal to scroll.
  if (shift && shift->top < first_row_) shift.reset();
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
  const std::uint8_t* screen = screen_;
  for (int r = first_row_; r < Rows; ++r) {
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
    const CellLook look =
        contrast_ ? ReadableLookOf(palette_, attribute) : LookOf(palette_, attribute);
    looks_[attribute] = Look{look.foreground, look.background, look.bold, look.reverse};
    look_known_[attribute] = true;
  }
  return looks_[attribute];
}

}  // namespace hosts
