// The terminal's cells as this program last wrote them, and the fewest bytes it
// knows to bring them to what they should be: the cursor moved the shortest way the
// terminal offers, colours set only where they change, runs of one character sent
// once with a count, and rows moved by the terminal's own scrolling (inside left and
// right margins where it has them) instead of being written again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_abilities.h"

namespace hosts {

// What the terminal's description says, as its raw strings (still to be given their
// parameters), empty where it has none; and what the terminal said of itself.
struct TerminalStrings {
  std::string move;         // cup: row, column
  std::string move_column;  // hpa: column
  std::string move_row;     // vpa: row
  std::string right;        // cuf: columns
  std::string right_one;    // cuf1
  std::string erase;        // ech: characters from the cursor, which stays
  std::string region;       // csr: top, bottom
  std::string text_up;      // ind: the text up a line, the cursor on the region's bottom
  std::string text_up_n;
  std::string text_down;  // ri: the text down a line, the cursor on the region's top
  std::string text_down_n;
  std::string plain;       // sgr0
  std::string plain_pair;  // op: the terminal's own colours
  std::string bold;
  std::string reverse;
  std::string foreground;        // setaf: colour
  std::string background;        // setab: colour
  std::string repeat;            // rep: a character, how many times
  bool auto_margins = false;     // am: the cursor wraps after the last column
  bool wrap_at_next = false;     // xenl: and only with the next character
  bool erase_in_colour = false;  // bce
  // Asked of the terminal at start.
  SideMargins side_margins = SideMargins::None;
  bool repeats_any_glyph = false;  // rep repeats more than ASCII characters
};

// What puts a terminal whose margins were left set back to its whole width.
std::string SideMarginsReset(SideMargins margins);

// How a cell shows: terminal colour numbers (-1: the terminal's own), bold and
// reverse video.
struct Look {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Look&) const = default;
};

class CellWriter {
 public:
  explicit CellWriter(TerminalStrings strings);

  // What the terminal said of itself, once it has answered.
  void UseAbilities(SideMargins margins, bool repeats_any_glyph) {
    strings_.side_margins = margins;
    strings_.repeats_any_glyph = repeats_any_glyph;
  }

  // The most cells a writer keeps: the text screen's and a line under it. A terminal
  // may claim any size; only these cells are written, the rest stays as cleared.
  static constexpr int KeptRows = 26, KeptColumns = 80;

  // The terminal was cleared to `lines` x `columns` blanks in its own colours. The
  // cells kept are those from row `top` and column `left` on, within the terminal.
  void Cleared(int lines, int columns, int top = 0, int left = 0);

  bool CanScroll() const;
  // Whether a scroll can keep to some of the columns.
  bool CanScrollColumns() const;
  // Moves the text of rows `top` to `bottom` up by `count` rows (down for a negative
  // count), in columns `left` to `right` alone where those are not the whole width.
  // The rows that come in are blank, in the terminal's own colours after Plain().
  void Scroll(int top, int bottom, int count);
  void Scroll(int top, int bottom, int left, int right, int count);
  // Whether the margins of a scroll inside some columns stay set after it, so that
  // the next scroll in the same place costs only the scroll: on, for a pager that
  // scrolls the same rows at every key. Off gives the terminal its whole screen back.
  void KeepMargins(bool keep);
  // Whether margins are left set in the terminal now.
  bool HoldsMargins() const { return margins_.has_value(); }
  // Gives the terminal its whole screen back, if margins were left set.
  void ReleaseMargins();

  // Shows `glyph` in `look` at a cell unless the cell shows it already. Cells given
  // in reading order cost the fewest bytes.
  void Put(int row, int column, char32_t glyph, const Look& look);
  // The same for `count` cells of a row, which lets a run of blanks be erased rather
  // than written.
  void PutRow(int row, int column, const char32_t* glyphs, const Look* const* looks, int count);

  // The terminal's own colours and no attributes, and its whole screen to scroll in,
  // for whoever writes after us.
  void Plain();
  // Someone else wrote to the terminal: where its cursor is and which colours it
  // writes in are no longer known.
  void Unsettle() {
    cursor_known_ = false;
    look_known_ = false;
  }

  // The bytes to send for everything so far; emptied.
  std::string Drain();
  std::size_t PendingBytes() const { return out_.size(); }

 private:
  struct Cell {
    char32_t glyph = U' ';
    Look look;
    bool known = true;
    bool operator==(const Cell&) const = default;
  };

  // A kept cell, or one that shows nothing known outside them; what is set outside
  // them is not kept.
  const Cell& At(int row, int column) const;
  void Set(int row, int column, const Cell& cell);
  // The place of a cell among the kept ones, or -1.
  std::ptrdiff_t Index(int row, int column) const;
  // Whether a cell shows `glyph` in `look` to the eye: a blank shows its background
  // alone.
  static bool Shows(const Cell& cell, char32_t glyph, const Look& look);
  // The bytes that put the cursor on a cell, for a character to be written there if
  // `printing`; false when the description offers no way.
  bool WayTo(int row, int column, bool printing, std::string* way) const;
  // The characters that the cells from the cursor to `column` of its row already
  // show, written again to move the cursor there; empty where some are unknown, shown
  // in another look, or they come to `shorter_than` bytes.
  std::string WrittenAgain(int row, int column, std::size_t shorter_than) const;
  // Puts the cursor on a cell, as WayTo.
  void MoveTo(int row, int column, bool printing = true);
  // The bytes that move the cursor along its row, from column 0, to `column`.
  std::string FromColumnZero(int column) const;
  void SetLook(const Look& look);
  // The look to write a character in: a blank keeps the current colours where they
  // show the same.
  const Look& LookToWrite(char32_t glyph, const Look& look) const;
  // Whether `glyph` can be sent once with a count.
  bool CanRepeat(char32_t glyph) const;
  // What follows a character to have it `count` times in all; empty where nothing
  // does.
  const std::string& RepeatSuffix(int count) const;
  // Writes `count` cells of a row from `column` in one glyph and look, with a count.
  void WriteRepeated(int row, int column, char32_t glyph, const Look& look, int count);
  // The last column of the stretch of a row that `column` lies in, which one erase
  // or one count keeps to: the right margin for a column inside the margins kept
  // set, the column before the left margin left of them, else the last.
  int LineEnd(int column) const;
  // The description's capabilities with parameters.
  enum class With : std::uint8_t {
    Move,
    MoveColumn,
    MoveRow,
    Right,
    Erase,
    Region,
    TextUpN,
    TextDownN,
    Foreground,
    Background,
    Repeat,
    Count
  };
  // Each capability formatted once for each set of parameters it is given.
  class Formats;
  // Empty where the description has no such capability.
  const std::string& Format(With which, int first, int second = 0) const;

  TerminalStrings strings_;
  std::shared_ptr<Formats> formats_;
  int lines_ = 0, columns_ = 0;
  int kept_top_ = 0, kept_left_ = 0, kept_rows_ = 0, kept_columns_ = 0;
  std::vector<Cell> cells_;  // kept_rows_ x kept_columns_
  // The cursor: unknown after anything whose effect on it the description leaves
  // open; past the last column while a wrap waits for the next character.
  bool cursor_known_ = false;
  int row_ = 0, column_ = 0;
  bool look_known_ = false;
  Look look_;
  // The region and the left and right margins left set in the terminal, if any.
  // While they are, the cursor is moved to a cell only by where it is, never by
  // steps, line feeds or returns that the margins would stop or turn.
  struct Margins {
    int top, bottom, left, right;
    bool operator==(const Margins&) const = default;
  };
  std::optional<Margins> margins_;
  bool keep_margins_ = false;
  std::string out_;
};

}  // namespace hosts
