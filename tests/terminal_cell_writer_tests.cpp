// The terminal host's cell writer against a model of the terminal it writes to: a
// small VT100 with xterm's colours, margins, wrap, left and right margins and
// repeats, written here from the terminal's documented behaviour, or one that
// repeats only ASCII characters and has no left and right margins, as tmux 3.3a.
// Whatever the writer sends, with whatever scrolls, erases and shortcuts it takes,
// the model must end up showing exactly the cells asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/cell_writer.h"
#include "hosts/terminal/row_shift.h"
#include "hosts/terminal/terminal_tokens.h"
#include "support/xterm_strings.h"
#include "tool_support.h"

namespace {

using hosts::CellWriter;
using hosts::Look;
using testing_support::Xterm;

// What a terminal is beyond its description: the model's behaviour, and what it
// answers at start.
struct Kind {
  const char* name;
  bool side_margins;  // it has DEC's left and right margins (mode 69)
  bool margins_on;    // with mode 69 already on
  bool repeats_any;   // REP repeats any character, not only ASCII ones
  // It wraps as soon as the last column is written (am without xenl), so that the
  // screen's last cell scrolls it.
  bool wraps_at_once = false;
};

constexpr Kind XtermKind{"xterm", true, false, true};
constexpr Kind XtermMarginsOnKind{"xterm with mode 69 on", true, true, true};
constexpr Kind TmuxKind{"tmux", false, false, false};

// The writer's strings for `strings` on a terminal of `kind`, as the host makes them
// from the answers.
hosts::TerminalStrings Answered(hosts::TerminalStrings strings, const Kind& kind) {
  strings.side_margins = !kind.side_margins ? hosts::SideMargins::None
                         : kind.margins_on  ? hosts::SideMargins::On
                                            : hosts::SideMargins::Off;
  strings.repeats_any_glyph = kind.repeats_any;
  return strings;
}

struct ModelCell {
  char32_t glyph = U' ';
  Look look;
  bool operator==(const ModelCell&) const = default;
};

// What a VT100-like terminal with xterm's extensions does with the bytes.
class TerminalModel {
 public:
  TerminalModel(int lines, int columns, bool erase_in_colour, const Kind& kind = TmuxKind)
      : lines_(lines),
        columns_(columns),
        erase_in_colour_(erase_in_colour),
        kind_(kind),
        cells_(lines * columns),
        written_(lines * columns),
        bottom_(lines - 1),
        right_(columns - 1),
        side_margins_mode_(kind.margins_on) {}

  const ModelCell& At(int row, int column) const { return cells_[row * columns_ + column]; }
  // Whether a character was written to the cell, or the cell erased, since the last
  // Forget: scrolling moves cells without writing them.
  bool Written(int row, int column) const { return written_[row * columns_ + column]; }
  void Forget() { written_.assign(written_.size(), false); }
  // Whether the region and the left and right margins are the whole screen again.
  bool WholeScreen() const {
    return top_ == 0 && bottom_ == lines_ - 1 && left_ == 0 && right_ == columns_ - 1 &&
           side_margins_mode_ == kind_.margins_on;
  }

  void Feed(const std::string& bytes) {
    tokens_.Feed(bytes, [this](const hosts::Token& token) { Read(token); });
  }

 private:
  ModelCell& Cell(int row, int column) { return cells_[row * columns_ + column]; }
  void Write(int row, int column, const ModelCell& cell) {
    Cell(row, column) = cell;
    written_[row * columns_ + column] = true;
  }
  ModelCell Blank() const {
    ModelCell blank;
    if (erase_in_colour_) blank.look.background = pen_.background;
    return blank;
  }
  // Scrolling moves the cells between the margins alone.
  void ScrollUp(int count) {
    for (int n = 0; n < count; ++n) {
      for (int r = top_; r < bottom_; ++r)
        for (int c = left_; c <= right_; ++c) Cell(r, c) = Cell(r + 1, c);
      for (int c = left_; c <= right_; ++c) Cell(bottom_, c) = Blank();
    }
  }
  void ScrollDown(int count) {
    for (int n = 0; n < count; ++n) {
      for (int r = bottom_; r > top_; --r)
        for (int c = left_; c <= right_; ++c) Cell(r, c) = Cell(r - 1, c);
      for (int c = left_; c <= right_; ++c) Cell(top_, c) = Blank();
    }
  }
  bool InsideSideMargins() const { return column_ >= left_ && column_ <= right_; }
  // A line feed scrolls at the bottom margin only inside the left and right ones.
  void LineFeed() {
    wrap_pending_ = false;
    if (row_ == bottom_) {
      if (InsideSideMargins()) ScrollUp(1);
    } else if (row_ < lines_ - 1) {
      ++row_;
    }
  }
  void Print(char32_t ch) {
    // The line ends at the right margin for a cursor inside the margins, else at the
    // screen's edge.
    const int edge = InsideSideMargins() ? right_ : columns_ - 1;
    if (wrap_pending_) {
      wrap_pending_ = false;
      column_ = InsideSideMargins() ? left_ : 0;
      LineFeed();
    }
    Write(row_, column_, ModelCell{ch, pen_});
    if (column_ == edge && kind_.wraps_at_once) {
      column_ = InsideSideMargins() ? left_ : 0;
      LineFeed();
    } else if (column_ == edge) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
    last_printed_ = ch;
  }
  int Param(std::size_t i, int otherwise) const {
    return i < params_.size() && params_[i] > 0 ? params_[i] : otherwise;
  }
  void Sgr() {
    if (params_.empty()) params_.push_back(0);
    for (std::size_t i = 0; i < params_.size(); ++i) {
      const int p = params_[i];
      if (p == 0) pen_ = Look{};
      if (p == 1) pen_.bold = true;
      if (p == 7) pen_.reverse = true;
      if (p >= 30 && p <= 37) pen_.foreground = p - 30;
      if (p >= 40 && p <= 47) pen_.background = p - 40;
      if (p >= 90 && p <= 97) pen_.foreground = p - 90 + 8;
      if (p >= 100 && p <= 107) pen_.background = p - 100 + 8;
      if (p == 39) pen_.foreground = -1;
      if (p == 49) pen_.background = -1;
      if ((p == 38 || p == 48) && i + 2 < params_.size() && params_[i + 1] == 5) {
        (p == 38 ? pen_.foreground : pen_.background) = params_[i + 2];
        i += 2;
      }
    }
  }
  void Home() {
    row_ = column_ = 0;
    wrap_pending_ = false;
  }
  void PrivateMode(char32_t final) {
    if (!kind_.side_margins || Param(0, 0) != 69 || params_.size() != 1) {
      ADD_FAILURE() << "a private mode the terminal does not have: " << Param(0, 0);
      return;
    }
    side_margins_mode_ = final == 'h';
    // Leaving the mode gives the whole width back.
    if (!side_margins_mode_) {
      left_ = 0;
      right_ = columns_ - 1;
    }
  }
  void Csi(char32_t final) {
    const int n = Param(0, 1);
    const char32_t repeated = last_printed_;
    last_printed_ = 0;
    // Colours leave a wrap that waits as it is; everything else here ends it.
    if (final != 'm') wrap_pending_ = false;
    if (private_) {
      if (final == 'h' || final == 'l') {
        PrivateMode(final);
      } else {
        ADD_FAILURE() << "a private sequence the model does not know: " << static_cast<char>(final);
      }
      return;
    }
    switch (final) {
      case 'H':
        row_ = std::min(Param(0, 1), lines_) - 1;
        column_ = std::min(Param(1, 1), columns_) - 1;
        break;
      case 'G':
        column_ = std::min(n, columns_) - 1;
        break;
      case 'd':
        row_ = std::min(n, lines_) - 1;
        break;
      case 'C':
        column_ = std::min(column_ + n, columns_ - 1);
        break;
      case 'X':
        for (int c = column_; c < std::min(column_ + n, columns_); ++c) Write(row_, c, Blank());
        break;
      case 'r':
        top_ = Param(0, 1) - 1;
        bottom_ = Param(1, lines_) - 1;
        Home();
        break;
      case 's':
        if (!side_margins_mode_) {
          ADD_FAILURE() << "left and right margins set outside mode 69";
          break;
        }
        left_ = Param(0, 1) - 1;
        right_ = Param(1, columns_) - 1;
        Home();
        break;
      case 'S':
        ScrollUp(n);
        break;
      case 'T':
        ScrollDown(n);
        break;
      case 'b':
        // The character before, again; tmux repeats none that took more than a byte.
        if (repeated == 0) ADD_FAILURE() << "a repeat of no character";
        if (repeated != 0 && (repeated < 0x80 || kind_.repeats_any)) {
          for (int i = 0; i < n; ++i) Print(repeated);
        }
        break;
      case 'm':
        last_printed_ = repeated;
        Sgr();
        break;
      default:
        ADD_FAILURE() << "a sequence the model does not know: CSI " << static_cast<char>(final);
    }
  }
  void Read(const hosts::Token& token) {
    using Kind = hosts::Token::Kind;
    if (charset_next_) {
      charset_next_ = false;
      if (token.kind == Kind::Text) return;
    }
    switch (token.kind) {
      case Kind::Text:
        if (token.character == U'\uFFFD') ADD_FAILURE() << "a byte of no character";
        Print(token.character);
        break;
      case Kind::Control:
        if (token.character == '\r') {
          column_ = column_ >= left_ ? left_ : 0;
          wrap_pending_ = false;
          last_printed_ = 0;
        } else if (token.character == '\n') {
          LineFeed();
          last_printed_ = 0;
        } else {
          ADD_FAILURE() << "a control character: " << static_cast<int>(token.character);
        }
        break;
      case Kind::Csi:
        if (token.marker != 0 && token.marker != '?') ADD_FAILURE() << "a marker " << token.marker;
        private_ = token.marker == '?';
        params_.clear();
        for (int i = 0; i < token.ParameterCount(); ++i) params_.push_back(token.Parameter(i));
        Csi(static_cast<unsigned char>(token.final));
        break;
      case Kind::Escape:
        last_printed_ = 0;
        if (token.character == '(') {
          charset_next_ = true;
        } else if (token.character == 'M') {
          wrap_pending_ = false;
          if (row_ == top_) {
            if (InsideSideMargins()) ScrollDown(1);
          } else if (row_ > 0) {
            --row_;
          }
        } else {
          ADD_FAILURE() << "an escape the model does not know: "
                        << static_cast<char>(token.character);
        }
        break;
      default:
        last_printed_ = 0;
        ADD_FAILURE() << "a sequence the model does not know: " << token.bytes;
    }
  }

  int lines_, columns_;
  bool erase_in_colour_;
  Kind kind_;
  std::vector<ModelCell> cells_;
  std::vector<bool> written_;
  int row_ = 0, column_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_;
  int left_ = 0, right_;
  bool side_margins_mode_;
  char32_t last_printed_ = 0;
  Look pen_;
  hosts::TokenStream tokens_;
  bool charset_next_ = false;
  std::vector<int> params_;
  bool private_ = false;
};

// Screens of 80x25 text memory that change the way the reader's do: text rows that
// scroll by some lines inside a fixed frame, a bar that grows, whole new screens,
// runs of blanks, colours that come and go.
class Screens {
 public:
  explicit Screens(unsigned seed) : random_(seed) { NewScreen(); }

  const std::vector<std::uint8_t>& Now() const { return screen_; }

  void Next() {
    switch (random_() % 6) {
      case 0:
        NewScreen();
        break;
      case 1:
      case 2:
      case 3:
        Scroll(static_cast<int>(random_() % 9) - 4);
        break;
      case 4:
        Bar();
        break;
      case 5:
        for (int i = 0; i < 20; ++i) Set(random_() % 25, random_() % 80);
        break;
    }
  }

 private:
  void Set(int row, int column) {
    static const std::uint8_t Characters[] = {' ', ' ', ' ', 'a', 'b', 0xB3, 0xDB, 0xB1, '.'};
    screen_[160 * row + 2 * column] = Characters[random_() % std::size(Characters)];
    screen_[160 * row + 2 * column + 1] =
        static_cast<std::uint8_t>(random_() % 3 == 0 ? random_() : 0x03);
  }
  void NewScreen() {
    screen_.assign(4000, 0);
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) Set(r, c);
      // Lines of text end in blanks, and some rows are blank from their start.
      if (random_() % 2 == 0) {
        const int from = random_() % 3 == 0 ? 0 : static_cast<int>(random_() % 80);
        const int to = std::min(80, from + 8 + static_cast<int>(random_() % 40));
        for (int c = from; c < to; ++c) {
          screen_[160 * r + 2 * c] = ' ';
          screen_[160 * r + 2 * c + 1] = 0x03;
        }
      }
    }
  }
  void Scroll(int by) {
    // Rows 1-21 inside columns 1-78 move; the frame's columns 0 and 79 stay.
    std::vector<std::uint8_t> before = screen_;
    for (int r = 1; r <= 21; ++r) {
      const int from = r + by;
      for (int c = 1; c <= 78; ++c) {
        if (from >= 1 && from <= 21) {
          screen_[160 * r + 2 * c] = before[160 * from + 2 * c];
          screen_[160 * r + 2 * c + 1] = before[160 * from + 2 * c + 1];
        } else {
          Set(r, c);
        }
      }
    }
  }
  void Bar() {
    const int length = static_cast<int>(random_() % 78);
    for (int c = 1; c <= 78; ++c) {
      screen_[160 * 23 + 2 * c] = c <= length ? 0xB2 : ' ';
      screen_[160 * 23 + 2 * c + 1] = 0x38;
    }
  }

  std::mt19937 random_;
  std::vector<std::uint8_t> screen_;
};

// A plainer terminal: no column or row addressing alone, no erasing of characters,
// no scrolling by more than a line at once, and erases in its own colours.
hosts::TerminalStrings Plainer() {
  hosts::TerminalStrings s = Xterm();
  s.move_column = s.move_row = s.erase = s.text_up_n = s.text_down_n = s.right_one = "";
  s.repeat = "";
  s.erase_in_colour = false;
  return s;
}

// A terminal whose cursor wraps at once after the last column, as the console
// descriptions of ansi and pcansi say.
hosts::TerminalStrings WrapsAtOnce() {
  hosts::TerminalStrings s = Xterm();
  s.wrap_at_next = false;
  return s;
}

Look LookOf(std::uint8_t attribute) {
  // The terminal's own 16 colours, numbered as the VGA's are: enough for the model.
  return Look{attribute & 15, attribute >> 4, false, false};
}

char32_t GlyphOf(std::uint8_t character) {
  switch (character) {
    case 0xB3:
      return U'│';
    case 0xDB:
      return U'█';
    case 0xB1:
      return U'▒';
    case 0xB2:
      return U'▓';
    case 0:
      return U' ';
    default:
      return character;
  }
}

std::string Row(const TerminalModel& terminal, int row, int columns) {
  std::string text;
  for (int c = 0; c < columns; ++c) text += tools::EncodeUtf8(terminal.At(row, c).glyph);
  return text;
}

std::string WantedRow(const std::vector<std::uint8_t>& screen, int row) {
  std::string text;
  for (int c = 0; c < 80; ++c) text += tools::EncodeUtf8(GlyphOf(screen[160 * row + 2 * c]));
  return text;
}

// The rows a screen scrolls by, as the host lets the terminal scroll them: inside the
// screen's columns where the terminal has side margins, else the whole width with
// the blanks beside the screen kept in the terminal's own colours.
void ScrollAsTheHostDoes(CellWriter& writer, const std::vector<std::uint8_t>& shown,
                         const std::vector<std::uint8_t>& screen, int top, int left, bool wider) {
  const bool within_columns = writer.CanScrollColumns();
  const auto shift = hosts::FindRowShift(shown.data(), screen.data(), 80, within_columns);
  if (!shift) return;
  if (within_columns) {
    writer.Scroll(top + shift->top, top + shift->bottom, left + shift->left, left + shift->right,
                  shift->count);
    return;
  }
  if (wider) writer.Plain();
  writer.Scroll(top + shift->top, top + shift->bottom, shift->count);
}

void PutScreen(CellWriter& writer, const std::vector<std::uint8_t>& screen, int top, int left) {
  for (int r = 0; r < 25; ++r) {
    char32_t glyphs[80];
    Look looks[80];
    const Look* pointers[80];
    for (int c = 0; c < 80; ++c) {
      glyphs[c] = GlyphOf(screen[160 * r + 2 * c]);
      looks[c] = LookOf(screen[160 * r + 2 * c + 1]);
      pointers[c] = &looks[c];
    }
    writer.PutRow(top + r, left, glyphs, pointers, 80);
  }
}

TEST(TerminalCellWriter, TheTerminalEndsUpShowingExactlyTheCellsAskedFor) {
  struct Size {
    int lines, columns;
  } sizes[] = {{25, 80}, {26, 80}, {30, 100}, {25, 81}, {61, 301}};
  // With the margins kept, they stay set from one scroll to the next, as while a text
  // is paged.
  struct Terminal {
    hosts::TerminalStrings strings;
    Kind kind;
    bool keep_margins;
  } terminals[] = {
      {Answered(Xterm(), XtermKind), XtermKind, false},
      {Answered(Xterm(), XtermMarginsOnKind), XtermMarginsOnKind, false},
      {Answered(Xterm(), TmuxKind), TmuxKind, false},
      {Answered(Plainer(), TmuxKind), Kind{"plainer", false, false, false}, false},
      {Answered(WrapsAtOnce(), TmuxKind), Kind{"am without xenl", false, false, false, true},
       false},
      {Answered(Xterm(), XtermKind), XtermKind, true},
      {Answered(Xterm(), XtermMarginsOnKind), XtermMarginsOnKind, true},
      {Answered(Xterm(), TmuxKind), TmuxKind, true},
  };
  for (const Terminal& terminal_kind : terminals) {
    const hosts::TerminalStrings& strings = terminal_kind.strings;
    for (const Size& size : sizes) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(std::string(terminal_kind.kind.name) +
                     (terminal_kind.keep_margins ? ", margins kept " : " ") +
                     std::to_string(size.columns) + "x" + std::to_string(size.lines) + " seed " +
                     std::to_string(seed));
        TerminalModel terminal(size.lines, size.columns, strings.erase_in_colour,
                               terminal_kind.kind);
        CellWriter writer(strings);
        const int top = (size.lines - 25) / 2, left = (size.columns - 80) / 2;
        writer.Cleared(size.lines, size.columns, top, left);
        writer.KeepMargins(terminal_kind.keep_margins);
        Screens screens(seed);
        std::vector<std::uint8_t> shown;
        for (int step = 0; step < 60; ++step) {
          const std::vector<std::uint8_t>& screen = screens.Now();
          if (!shown.empty())
            ScrollAsTheHostDoes(writer, shown, screen, top, left, size.columns > 80);
          PutScreen(writer, screen, top, left);
          const std::string bytes = writer.Drain();
          terminal.Feed(bytes);
          shown = screen;
          for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
              // Such a terminal's last cell cannot be written without a scroll.
              if (terminal_kind.kind.wraps_at_once && top + r == size.lines - 1 &&
                  left + c == size.columns - 1) {
                continue;
              }
              const ModelCell& cell = terminal.At(top + r, left + c);
              const char32_t glyph = GlyphOf(screen[160 * r + 2 * c]);
              const Look look = LookOf(screen[160 * r + 2 * c + 1]);
              ASSERT_EQ(cell.glyph, glyph)
                  << "step " << step << " row " << r << " column " << c << "\n"
                  << Row(terminal, top + r, size.columns) << "\n"
                  << WantedRow(screen, r);
              // A blank shows its background alone.
              if (glyph == U' ') {
                ASSERT_EQ(cell.look.background, look.background)
                    << "step " << step << " row " << r << " column " << c;
              } else {
                ASSERT_EQ(cell.look, look) << "step " << step << " row " << r << " column " << c;
              }
            }
          }
          // Beside the screen the terminal keeps its own blanks.
          for (int r = 0; r < size.lines; ++r) {
            for (int c = 0; c < size.columns; ++c) {
              if (r >= top && r < top + 25 && c >= left && c < left + 80) continue;
              ASSERT_EQ(terminal.At(r, c), ModelCell{})
                  << "step " << step << " row " << r << " column " << c;
            }
          }
          screens.Next();
        }
        // Whoever writes after us has the whole screen.
        writer.Plain();
        terminal.Feed(writer.Drain());
        EXPECT_TRUE(terminal.WholeScreen());
      }
    }
  }
}

// The pager's picture: a frame whose side cells differ from row to row, as the
// menu's do, around rows 1 to 21 of text that starts at line `first`.
std::vector<std::uint8_t> FramedPage(int first) {
  static const std::uint8_t Sides[] = {0xB3, '|', 0xFA, ' ', 0xF9};
  static const std::uint8_t SideColours[] = {0x01, 0x09, 0x08};
  std::vector<std::uint8_t> screen(4000, 0);
  for (int r = 0; r < 25; ++r) {
    for (int side : {0, 79}) {
      screen[160 * r + 2 * side] = Sides[(r * 3 + side) % std::size(Sides)];
      screen[160 * r + 2 * side + 1] = SideColours[(r + side) % std::size(SideColours)];
    }
    for (int c = 1; c <= 78; ++c) {
      const int line = first + r - 1;
      const bool text = r >= 1 && r <= 21;
      screen[160 * r + 2 * c] = text ? static_cast<std::uint8_t>('a' + (line * 7 + c) % 26) : ' ';
      screen[160 * r + 2 * c + 1] = 0x03;
    }
  }
  return screen;
}

TEST(TerminalCellWriter, WithSideMarginsALineDownWritesOnlyTheRowThatCameIn) {
  struct Case {
    Kind kind;
    bool frame_written;
  } cases[] = {{XtermKind, false}, {XtermMarginsOnKind, false}, {TmuxKind, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    const hosts::TerminalStrings strings = Answered(Xterm(), c.kind);
    TerminalModel terminal(25, 80, true, c.kind);
    CellWriter writer(strings);
    writer.Cleared(25, 80);
    const std::vector<std::uint8_t> before = FramedPage(10), after = FramedPage(11);
    PutScreen(writer, before, 0, 0);
    terminal.Feed(writer.Drain());
    terminal.Forget();
    ScrollAsTheHostDoes(writer, before, after, 0, 0, false);
    PutScreen(writer, after, 0, 0);
    terminal.Feed(writer.Drain());
    bool frame_written = false;
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < 80; ++col) {
        ASSERT_EQ(terminal.At(r, col).glyph, GlyphOf(after[160 * r + 2 * col]))
            << "row " << r << " column " << col;
        const bool frame = col == 0 || col == 79;
        frame_written = frame_written || (frame && terminal.Written(r, col));
        // The text that moved is never written again.
        if (!frame && r >= 1 && r <= 20) {
          EXPECT_FALSE(terminal.Written(r, col)) << "row " << r << " column " << col;
        }
      }
    }
    EXPECT_EQ(frame_written, c.frame_written);
  }
}

// Whether the bytes hold a control sequence (CSI, parameters, final) ending in `final`.
bool HasControl(const std::string& bytes, char final) {
  for (std::size_t i = bytes.find("\x1b["); i != std::string::npos;
       i = bytes.find("\x1b[", i + 1)) {
    std::size_t end = i + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?'))
      ++end;
    if (end < bytes.size() && bytes[end] == final) return true;
  }
  return false;
}

TEST(TerminalCellWriter, MarginsKeptWhilePagingAreSetOnceAndGivenBackWhenPagingEnds) {
  struct Case {
    Kind kind;
    bool give_back_by_plain;  // else by paging no more
  } cases[] = {{XtermKind, true}, {XtermKind, false}, {XtermMarginsOnKind, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name) + (c.give_back_by_plain ? ", plain" : ", not paging"));
    const hosts::TerminalStrings strings = Answered(Xterm(), c.kind);
    TerminalModel terminal(25, 80, true, c.kind);
    CellWriter writer(strings);
    writer.Cleared(25, 80);
    writer.KeepMargins(true);
    std::vector<std::uint8_t> shown = FramedPage(10);
    PutScreen(writer, shown, 0, 0);
    terminal.Feed(writer.Drain());
    std::vector<std::string> steps;
    for (int first = 11; first <= 14; ++first) {
      const std::vector<std::uint8_t> next = FramedPage(first);
      ScrollAsTheHostDoes(writer, shown, next, 0, 0, false);
      PutScreen(writer, next, 0, 0);
      steps.push_back(writer.Drain());
      terminal.Feed(steps.back());
      shown = next;
      for (int r = 0; r < 25; ++r) ASSERT_EQ(Row(terminal, r, 80), WantedRow(next, r));
    }
    // The first line down sets the margins; the next ones only scroll and write.
    EXPECT_NE(steps[0].find("\x1b[2;79s"), std::string::npos);
    for (std::size_t i = 1; i < steps.size(); ++i) {
      SCOPED_TRACE("line down " + std::to_string(i + 1));
      EXPECT_FALSE(HasControl(steps[i], 's')) << "the side margins set again";
      EXPECT_FALSE(HasControl(steps[i], 'r')) << "the region set again";
      EXPECT_FALSE(HasControl(steps[i], 'h')) << "mode 69 set again";
      EXPECT_LT(steps[i].size(), steps[0].size());
    }
    EXPECT_FALSE(terminal.WholeScreen());
    if (c.give_back_by_plain) {
      writer.Plain();
    } else {
      writer.KeepMargins(false);
    }
    terminal.Feed(writer.Drain());
    EXPECT_TRUE(terminal.WholeScreen());
  }
}

TEST(TerminalCellWriter, ARunOfOneCharacterGoesOutOnceWithACountWhereThatIsSafe) {
  // Blanks, then a bar of 74 dark shades and a rule of 40 dashes on them, each in a
  // look of its own.
  std::vector<std::uint8_t> blanks(4000, 0);
  for (std::size_t i = 0; i < blanks.size(); i += 2) {
    blanks[i] = ' ';
    blanks[i + 1] = 0x07;
  }
  std::vector<std::uint8_t> screen = blanks;
  for (int c = 2; c < 76; ++c) {
    screen[160 * 23 + 2 * c] = 0xB2;
    screen[160 * 23 + 2 * c + 1] = 0x38;
  }
  for (int c = 20; c < 60; ++c) {
    screen[160 * 5 + 2 * c] = '-';
    screen[160 * 5 + 2 * c + 1] = 0x07;
  }
  hosts::TerminalStrings no_repeat = Answered(Xterm(), XtermKind);
  no_repeat.repeat = "";
  struct Case {
    const char* what;
    hosts::TerminalStrings strings;
    Kind kind;
    std::size_t at_least, at_most;  // bytes
  } cases[] = {
      // Both runs once, with their colours and moves.
      {"a terminal that repeats any character", Answered(Xterm(), XtermKind), XtermKind, 0, 50},
      // The shades one by one, three bytes each, and the dashes too.
      {"one that repeats only ASCII", Answered(Xterm(), TmuxKind), TmuxKind, 74 * 3, 74 * 3 + 30},
      {"one that does not repeat", no_repeat, XtermKind, 74 * 3 + 40, 74 * 3 + 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalModel terminal(25, 80, true, c.kind);
    CellWriter writer(c.strings);
    writer.Cleared(25, 80);
    PutScreen(writer, blanks, 0, 0);
    terminal.Feed(writer.Drain());
    PutScreen(writer, screen, 0, 0);
    const std::string bytes = writer.Drain();
    terminal.Feed(bytes);
    EXPECT_GE(bytes.size(), c.at_least);
    EXPECT_LE(bytes.size(), c.at_most);
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < 80; ++col) {
        ASSERT_EQ(terminal.At(r, col).glyph, GlyphOf(screen[160 * r + 2 * col]))
            << "row " << r << " column " << col;
      }
    }
  }
}

}  // namespace

// A terminal may claim any size: the writer keeps the cells of the screen it writes,
// wherever that is centred, and knows them there. Given a screen written once, when
// one cell changes, then only that cell goes out, after a move to its row and column
// counted from 1; the cells take no more memory than those of the screen would.
TEST(TerminalCellWriter, KnowsTheScreensCellsInATerminalOfAnySize) {
  struct Size {
    int lines, columns;
  } sizes[] = {{5000, 5000}, {20000, 20000}, {65535, 65535}, {99999, 80}, {26, 99999}};
  std::vector<std::uint8_t> screen(4000);
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = static_cast<std::uint8_t>('a' + i / 2 % 26);
    screen[i + 1] = 0x1E;
  }
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.lines));
    CellWriter writer(Answered(Xterm(), TmuxKind));
    const int top = (size.lines - 25) / 2, left = (size.columns - 80) / 2;
    writer.Cleared(size.lines, size.columns, top, left);
    PutScreen(writer, screen, top, left);
    EXPECT_NE(writer.Drain().find("\x1b[" + std::to_string(top + 1) + ";" +
                                  std::to_string(left + 1) + "H"),
              std::string::npos);
    PutScreen(writer, screen, top, left);
    EXPECT_EQ(writer.Drain(), "") << "the cells are known";
    screen[160 * 24 + 2 * 79] = '#';
    writer.Unsettle();  // the cursor is put there from anywhere, the colours set anew
    PutScreen(writer, screen, top, left);
    const std::string bytes = writer.Drain();
    EXPECT_TRUE(bytes.starts_with("\x1b[" + std::to_string(top + 25) + ";" +
                                  std::to_string(left + 80) + "H"))
        << bytes;
    EXPECT_TRUE(bytes.ends_with("m#")) << bytes;
    screen[160 * 24 + 2 * 79] = 'z';
  }
}
