#include "hosts/terminal/screen_painter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data/cp437.h"
#include "machine/host.h"

// After the standard headers: curses defines macros with common names.
#include <curses.h>

namespace hosts {

ScreenPainter::ScreenPainter(Palette palette) : palette_(palette) {}

void ScreenPainter::Present() {
  if (LINES != lines_ || COLS != columns_) {
    lines_ = LINES;
    columns_ = COLS;
    repaint_ = true;
  }
  const Showing wanted = lines_ < Rows || columns_ < Columns             ? Showing::TooSmall
                         : machine::VideoMode() == machine::GraphicsMode ? Showing::Picture
                                                                         : Showing::Text;
  const bool all = repaint_ || wanted != showing_;
  if (all) werase(stdscr);
  if (repaint_) clearok(curscr, TRUE);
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
      break;
  }
  showing_ = wanted;
  repaint_ = false;
  wnoutrefresh(stdscr);
  doupdate();
}

void ScreenPainter::DrawNotice(const char* first, const char* second) {
  const char* lines[2] = {first, second};
  const int top = (lines_ - 2) / 2;
  for (int i = 0; i < 2; ++i) {
    const int length = static_cast<int>(std::strlen(lines[i]));
    const int shown = length < columns_ ? length : columns_;
    mvwaddnstr(stdscr, top + i, (columns_ - shown) / 2, lines[i], shown);
  }
}

void ScreenPainter::DrawCells(bool all) {
  const int top = (lines_ - Rows) / 2, left = (columns_ - Columns) / 2;
  const std::uint8_t* screen = machine::TextScreen;
  for (int i = 0; i < Rows * Columns; ++i) {
    const std::uint8_t character = screen[2 * i], attribute = screen[2 * i + 1];
    if (!all && shown_[2 * i] == character && shown_[2 * i + 1] == attribute) continue;
    // Every code goes out as its picture, never as itself, so no byte of the text
    // can act on the terminal.
    const char32_t glyph = kesh::data::Cp437ToUnicode[character];
    const wchar_t text[2] = {static_cast<wchar_t>(glyph == 0 ? U' ' : glyph), L'\0'};
    const Style& style = StyleOf(attribute);
    int pair = style.pair;
    cchar_t cell;
    setcchar(&cell, text, (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL),
             0, &pair);
    mvwadd_wch(stdscr, top + i / Columns, left + i % Columns, &cell);
  }
  std::memcpy(shown_, screen, sizeof shown_);
}

const ScreenPainter::Style& ScreenPainter::StyleOf(std::uint8_t attribute) {
  Style& style = styles_[attribute];
  if (!style.known) {
    const CellLook look = LookOf(palette_, attribute);
    style.known = true;
    style.bold = look.bold;
    style.reverse = look.reverse;
    style.pair = palette_ == Palette::Monochrome ? 0 : PairFor(look.foreground, look.background);
  }
  return style;
}

// Pairs are made as attributes first appear; a terminal with too few for every
// combination in use gets the nearest one it has.
int ScreenPainter::PairFor(int foreground, int background) {
  const auto key = std::make_pair(foreground, background);
  if (auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  const int next = static_cast<int>(pairs_.size()) + 1;
  if (next < COLOR_PAIRS && init_extended_pair(next, foreground, background) == OK) {
    pairs_.emplace(key, next);
    return next;
  }
  int best = 0;
  for (const auto& [colours, pair] : pairs_) {
    if (colours.second == background && (best == 0 || colours.first == foreground)) best = pair;
  }
  return best;
}

}  // namespace hosts
