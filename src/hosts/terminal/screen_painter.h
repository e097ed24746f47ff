// The machine's display drawn into the terminal: the 80x25 text screen centred, cell
// by cell as glyphs, with a line of help under it where the terminal has a row to
// spare, or a notice when the terminal is too small or the display holds a picture
// that text cannot show. In 24 rows a screen whose top row is only a frame's edge is
// shown without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/colour_map.h"
#include "machine/machine.h"

namespace hosts {

class TerminalSession;

class ScreenPainter {
 public:
  // Writes with `strings`: the terminal's description and what it said of itself.
  ScreenPainter(TerminalSession& session, TerminalStrings strings);

  // Brings the terminal up to the display as it is now, and the line under the
  // screen to `hint` (UTF-8, at most 80 columns), sending only what changed. The
  // text screen's cells come from `screen`, the machine's or a copy drawn over.
  void Present(std::string_view hint, const std::uint8_t* screen = machine::TextScreen);
  // Whether the terminal has a row under the screen for the hint.
  bool HasHintRow() const;
  // The next Present draws everything again, the terminal cleared first (after a
  // resize, or when the terminal comes back from a stop).
  void Repaint() { repaint_ = true; }
  // What the terminal said of itself: its side margins, and whether it repeats any
  // character.
  void UseAbilities(SideMargins margins, bool repeats_any_glyph) {
    writer_.UseAbilities(margins, repeats_any_glyph);
  }
  // Text in colours hard to tell apart drawn lighter (--contrast), where the
  // terminal's colours allow.
  void RaiseContrast() { contrast_ = true; }
  // On a terminal that shows mode 13h's picture itself, the cells stay blank for it.
  void LeavePicturesToTerminal() { pictures_elsewhere_ = true; }
  // Leaves the terminal in its own colours, before it is given back.
  void Plain();
  // Whether scrolls inside the frame may leave their margins set until the next one:
  // while a text is paged.
  void KeepMargins(bool keep) { writer_.KeepMargins(keep); }
  // Pictures were written to the terminal beside the cells.
  void OthersWrote() { writer_.Unsettle(); }
  // Bytes to go out first with the next Present, in the same write; or at once, if
  // they are still waiting.
  void SendWithNext(std::string bytes) { first_ += bytes; }
  void SendPending();

  static constexpr int Columns = 80, Rows = 25;

  // The cell of the text screen at a cell of the terminal, -1 in both outside it.
  struct Cell {
    int row;
    int column;
  };
  Cell ScreenCellAt(int row, int column) const;

  // F1's card over the middle of the screen from the next Present, until HideCard.
  void ShowCard(std::vector<std::u32string> lines);
  void HideCard();
  bool ShowsCard() const { return !card_.empty(); }
  // Whether a card can be drawn: the text screen is shown.
  bool ShowsText() const { return showing_ == Showing::Text; }

  // The terminal shows a notice that it is too small, instead of the screen: keys
  // typed meanwhile are for nothing but Esc, to quit.
  bool ShowsSizeNotice() const { return showing_ == Showing::TooSmall; }

 private:
  enum class Showing { Nothing, Text, Picture, TooSmall };

  void DrawCells(bool all);
  // Whether it wrote them all before the bytes to send passed `at_most`.
  bool WriteCells(CellWriter& writer, int top, int left, std::size_t at_most = SIZE_MAX);
  // The same, given the terminal's whole screen back first where that is shorter.
  bool WriteRows(CellWriter& writer, int top, int left, std::size_t at_most = SIZE_MAX);
  // Two or three lines, centred; `third` may be null.
  void DrawNotice(const char* first, const char* second, const char* third);
  bool TopRowIsDecoration();
  void DrawHint(std::string_view hint);
  void DrawCard();
  const Look& LookFor(std::uint8_t attribute);

  TerminalSession& session_;
  Palette palette_;
  CellWriter writer_;
  Look looks_[256];
  bool look_known_[256] = {};
  std::uint8_t shown_[machine::TextScreenBytes] = {};
  const std::uint8_t* screen_ = machine::TextScreen;  // the cells the present shows
  Showing showing_ = Showing::Nothing;
  bool repaint_ = true;
  bool pictures_elsewhere_ = false;
  int lines_ = 0, columns_ = 0;
  // The first row of the text screen shown (1 in a terminal one row short), and the
  // terminal's row for the text screen's row 0, which may be above the terminal.
  int first_row_ = 0, origin_row_ = 0;
  std::string first_;
  std::vector<std::u32string> card_;
  bool uncover_ = false;
  bool contrast_ = false;  // the cells under the card are to be written again
};

}  // namespace hosts
