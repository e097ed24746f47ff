#include "hosts/terminal/cell_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "hosts/terminal/terminal_description.h"
#include "text/utf8.h"

namespace hosts {
namespace {

// Left and right margins, as DEC's terminals from the VT420 on set them: only while
// mode 69 is on, and with no parameters back to the whole width.
constexpr const char* SideMarginsModeOn = "\x1b[?69h";
constexpr const char* SideMarginsModeOff = "\x1b[?69l";
constexpr const char* WholeWidth = "\x1b[s";
// And theirs for the whole screen's height, shorter than the description's.
constexpr const char* WholeHeight = "\x1b[r";

std::string SideMarginsAt(int left, int right) {
  return "\x1b[" + std::to_string(left + 1) + ";" + std::to_string(right + 1) + "s";
}

// Two looks in which a blank shows the same: one background, the other colours
// unseen; in reverse video only the very same look will do.
bool BlankAlike(const Look& a, const Look& b) {
  if (a.reverse || b.reverse) return a == b;
  return a.background == b.background;
}

}  // namespace

std::string SideMarginsReset(SideMargins margins) {
  switch (margins) {
    case SideMargins::None:
      return {};
    case SideMargins::Off:
      return std::string(WholeWidth) + SideMarginsModeOff;
    case SideMargins::On:
      return WholeWidth;
  }
  return {};
}

// Each capability formatted once for each set of parameters it is given: the
// formatting reads the capability anew every time. Shared by a writer's copies.
class CellWriter::Formats {
 public:
  explicit Formats(const TerminalStrings& strings);
  const std::string& Get(With which, int first, int second);
  // The repeat capability's string after the character, for a count.
  const std::string& Suffix(int count);

 private:
  static constexpr std::size_t Count = static_cast<std::size_t>(With::Count);
  static constexpr int SmallParameters = 512;
  std::array<std::string, Count> capabilities_;
  std::array<std::vector<std::string>, Count> small_;
  std::array<std::vector<bool>, Count> small_known_;
  std::array<std::unordered_map<std::uint64_t, std::string>, Count> done_;
  std::vector<std::string> suffixes_;
  std::vector<bool> suffix_known_;
};

CellWriter::CellWriter(TerminalStrings strings)
    : strings_(std::move(strings)), formats_(std::make_shared<Formats>(strings_)) {}

void CellWriter::Cleared(int lines, int columns, int top, int left) {
  // A clear leaves the margins as they were.
  ReleaseMargins();
  lines_ = lines;
  columns_ = columns;
  kept_top_ = std::clamp(top, 0, std::max(lines, 0));
  kept_left_ = std::clamp(left, 0, std::max(columns, 0));
  kept_rows_ = std::min(KeptRows, lines - kept_top_);
  kept_columns_ = std::min(KeptColumns, columns - kept_left_);
  cells_.assign(static_cast<std::size_t>(kept_rows_) * static_cast<std::size_t>(kept_columns_),
                Cell{});
  // A screen written whole takes a few bytes a cell.
  out_.reserve(cells_.size() * 2);
  cursor_known_ = false;
  look_known_ = false;
}

std::ptrdiff_t CellWriter::Index(int row, int column) const {
  // In 64 bits: a row and a column of any int, less the kept corner, cannot overflow.
  const std::int64_t r = std::int64_t{row} - kept_top_, c = std::int64_t{column} - kept_left_;
  if (r < 0 || r >= kept_rows_ || c < 0 || c >= kept_columns_) return -1;
  return static_cast<std::ptrdiff_t>(r * kept_columns_ + c);
}

const CellWriter::Cell& CellWriter::At(int row, int column) const {
  static const Cell unknown{U' ', Look{}, false};
  const std::ptrdiff_t at = Index(row, column);
  return at < 0 ? unknown : cells_[static_cast<std::size_t>(at)];
}

void CellWriter::Set(int row, int column, const Cell& cell) {
  const std::ptrdiff_t at = Index(row, column);
  if (at >= 0) cells_[static_cast<std::size_t>(at)] = cell;
}

bool CellWriter::CanScroll() const {
  return !strings_.region.empty() && !strings_.move.empty() && !strings_.text_up.empty() &&
         !strings_.text_down.empty();
}

bool CellWriter::CanScrollColumns() const {
  return CanScroll() && strings_.side_margins != SideMargins::None;
}

void CellWriter::KeepMargins(bool keep) {
  // Kept only where a character in the last column waits for the next to wrap: a
  // terminal that wraps at once would scroll the region under the cursor.
  keep_margins_ = keep && strings_.auto_margins && strings_.wrap_at_next;
  if (!keep_margins_) ReleaseMargins();
}

void CellWriter::ReleaseMargins() {
  if (!margins_) return;
  out_ += SideMarginsReset(strings_.side_margins);
  out_ += WholeHeight;
  margins_.reset();
  cursor_known_ = false;
}

int CellWriter::LineEnd(int column) const {
  if (!margins_) return columns_ - 1;
  if (column < margins_->left) return margins_->left - 1;
  if (column <= margins_->right) return margins_->right;
  return columns_ - 1;
}

// The capabilities with parameters, in the order of With.
CellWriter::Formats::Formats(const TerminalStrings& s)
    : capabilities_{s.move,      s.move_column, s.move_row,   s.right,      s.erase, s.region,
                    s.text_up_n, s.text_down_n, s.foreground, s.background, s.repeat} {}

const std::string& CellWriter::Formats::Get(With which, int first, int second) {
  const auto index = static_cast<std::size_t>(which);
  const std::string& capability = capabilities_[index];
  auto format = [&](std::string* text) { *text = description::Format(capability, first, second); };
  // One small parameter: a column, a row, a count, a colour.
  if (second == 0 && first >= 0 && first < SmallParameters) {
    const auto at = static_cast<std::size_t>(first);
    std::vector<std::string>& done = small_[index];
    std::vector<bool>& known = small_known_[index];
    if (at >= done.size()) {
      done.resize(at + 1);
      known.resize(at + 1);
    }
    if (!known[at]) {
      format(&done[at]);
      known[at] = true;
    }
    return done[at];
  }
  const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32 |
                            static_cast<std::uint32_t>(second);
  auto [entry, added] = done_[index].try_emplace(key);
  if (added) format(&entry->second);
  return entry->second;
}

const std::string& CellWriter::Formats::Suffix(int count) {
  static const std::string none;
  if (count < 0 || count >= SmallParameters) return none;
  const auto at = static_cast<std::size_t>(count);
  if (at >= suffixes_.size()) {
    suffixes_.resize(at + 1);
    suffix_known_.resize(at + 1);
  }
  if (!suffix_known_[at]) {
    // The description's string writes the character itself first: with a stand-in,
    // the rest follows any glyph.
    const std::string& text = Get(With::Repeat, 'x', count);
    if (!text.empty() && text.front() == 'x') suffixes_[at] = text.substr(1);
    suffix_known_[at] = true;
  }
  return suffixes_[at];
}

const std::string& CellWriter::Format(With which, int first, int second) const {
  return formats_->Get(which, first, second);
}

bool CellWriter::Shows(const Cell& cell, char32_t glyph, const Look& look) {
  return cell.known && cell.glyph == glyph &&
         (cell.look == look || (glyph == U' ' && BlankAlike(cell.look, look)));
}

void CellWriter::Scroll(int top, int bottom, int count) {
  Scroll(top, bottom, 0, columns_ - 1, count);
}

void CellWriter::Scroll(int top, int bottom, int left, int right, int count) {
  const int height = bottom - top + 1;
  if (!CanScroll() || count == 0 || height < 2 || count >= height || count <= -height) return;
  if (top < 0 || bottom >= lines_ || left < 0 || right >= columns_ || right <= left) return;
  const bool whole_rows = left == 0 && right == columns_ - 1;
  if (!whole_rows && !CanScrollColumns()) return;
  const Margins wanted{top, bottom, left, right};
  const bool set_already = margins_ && *margins_ == wanted;
  if (whole_rows || !set_already) ReleaseMargins();
  // The cells that come in are blanks in the terminal's own colours, or in the
  // current ones where it erases in those.
  Cell incoming;
  if (strings_.erase_in_colour) {
    incoming.known = look_known_ && !look_.reverse;
    incoming.look = look_;
  }
  if (!set_already) {
    if (!whole_rows && strings_.side_margins == SideMargins::Off) out_ += SideMarginsModeOn;
    out_ += Format(With::Region, top, bottom);
    if (!whole_rows) out_ += SideMarginsAt(left, right);
  }
  // Line by line from where the text leaves, or all at once, whichever is shorter.
  const int lines = std::abs(count);
  std::string by_line = Format(With::Move, count > 0 ? bottom : top, left);
  for (int i = 0; i < lines; ++i) by_line += count > 0 ? strings_.text_up : strings_.text_down;
  const std::string at_once = Format(count > 0 ? With::TextUpN : With::TextDownN, lines);
  out_ += !at_once.empty() && at_once.size() < by_line.size() ? at_once : by_line;
  // Only the kept cells move; a cell that comes in from beyond them is unknown.
  const int first = std::max(left, kept_left_),
            last = std::min(right, kept_left_ + kept_columns_ - 1);
  const int upper = std::max(top, kept_top_), lower = std::min(bottom, kept_top_ + kept_rows_ - 1);
  if (count > 0) {
    for (int row = upper; row <= lower; ++row) {
      for (int column = first; column <= last; ++column)
        Set(row, column, row + count <= bottom ? At(row + count, column) : incoming);
    }
  } else {
    for (int row = lower; row >= upper; --row) {
      for (int column = first; column <= last; ++column)
        Set(row, column, row + count >= top ? At(row + count, column) : incoming);
    }
  }
  if (whole_rows) {
    out_ += Format(With::Region, 0, lines_ - 1);
  } else if (keep_margins_) {
    margins_ = wanted;
  } else {
    out_ += SideMarginsReset(strings_.side_margins);
    out_ += WholeHeight;
  }
  cursor_known_ = false;
}

std::string CellWriter::FromColumnZero(int column) const {
  if (column == 0) return {};
  std::string best = Format(With::MoveColumn, column);
  auto consider = [&best](std::string way) {
    if (!way.empty() && (best.empty() || way.size() < best.size())) best = std::move(way);
  };
  consider(Format(With::Right, column));
  if (column == 1) consider(std::string(strings_.right_one));
  return best;
}

std::string CellWriter::WrittenAgain(int row, int column, std::size_t shorter_than) const {
  std::string again;
  if (!look_known_) return {};
  for (int c = column_; c < column; ++c) {
    const Cell& cell = At(row, c);
    if (!Shows(cell, cell.glyph, look_)) return {};
    kesh::utf8::Append(cell.glyph, &again);
    if (again.size() >= shorter_than) return {};
  }
  return again;
}

bool CellWriter::WayTo(int row, int column, bool printing, std::string* way) const {
  way->clear();
  if (cursor_known_ && row_ == row && column_ == column) return true;
  // A wrap that waits puts the next character at the start of the next row; anything
  // but a character still acts on the last column.
  if (printing && !margins_ && cursor_known_ && column_ == columns_ && row == row_ + 1 &&
      column == 0)
    return true;
  std::string best = Format(With::Move, row, column);
  auto consider = [&best](std::string candidate) {
    if (!candidate.empty() && (best.empty() || candidate.size() < best.size()))
      best = std::move(candidate);
  };
  if (margins_) {
    // Moves to a place, or along the row within one stretch of it, where neither the
    // step nor the characters written again meet a margin; returns and line feeds
    // keep to the margins.
    if (cursor_known_ && row == row_) {
      consider(Format(With::MoveColumn, column));
      if (column > column_ && column <= LineEnd(column_) && LineEnd(column) == LineEnd(column_)) {
        consider(Format(With::Right, column - column_));
        consider(WrittenAgain(row, column, best.empty() ? SIZE_MAX : best.size()));
      }
    }
    if (cursor_known_ && column == column_) consider(Format(With::MoveRow, row));
    if (best.empty()) return false;
    *way = std::move(best);
    return true;
  }
  const bool pending_wrap = cursor_known_ && column_ == columns_;
  if (cursor_known_ && !pending_wrap) {
    if (row == row_) {
      consider(Format(With::MoveColumn, column));
      if (column == 0) consider("\r");
      if (column > column_) {
        consider(column == column_ + 1 && !strings_.right_one.empty()
                     ? std::string(strings_.right_one)
                     : Format(With::Right, column - column_));
        // Writing again what the cells between already show may be shorter still.
        consider(WrittenAgain(row, column, best.empty() ? SIZE_MAX : best.size()));
      } else if (column > 0 && !strings_.right.empty()) {
        consider("\r" + Format(With::Right, column));
      }
    } else if (column == column_) {
      consider(Format(With::MoveRow, row));
    }
    // A row or two down from the start of the row: with the region the whole screen
    // between writes, a line feed here never scrolls, and after a carriage return it
    // lands in column 0 whether or not the terminal's driver adds one of its own.
    if (row > row_ && row - row_ <= 2) {
      const std::string along = FromColumnZero(column);
      if (column == 0 || !along.empty())
        consider("\r" + std::string(static_cast<std::size_t>(row - row_), '\n') + along);
    }
  }
  if (best.empty()) return false;
  *way = std::move(best);
  return true;
}

void CellWriter::MoveTo(int row, int column, bool printing) {
  // Cells in reading order find the cursor where it should be.
  if (cursor_known_ && row_ == row && column_ == column) return;
  std::string way;
  if (!WayTo(row, column, printing, &way)) return;
  out_ += way;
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
    out_ += Format(With::Foreground, look.foreground);
  if (look.background >= 0 && look.background != look_.background)
    out_ += Format(With::Background, look.background);
  look_ = look;
  look_known_ = true;
}

const Look& CellWriter::LookToWrite(char32_t glyph, const Look& look) const {
  return glyph == U' ' && look_known_ && BlankAlike(look_, look) ? look_ : look;
}

bool CellWriter::CanRepeat(char32_t glyph) const {
  if (strings_.repeat.empty() || glyph < 0x20 || glyph == 0x7F) return false;
  return glyph < 0x80 || strings_.repeats_any_glyph;
}

const std::string& CellWriter::RepeatSuffix(int count) const {
  return formats_->Suffix(count);
}

void CellWriter::Put(int row, int column, char32_t glyph, const Look& look) {
  if (row < 0 || row >= lines_ || column < 0 || column >= columns_) return;
  if (Shows(At(row, column), glyph, look)) return;
  const bool last_column = column == columns_ - 1;
  // A terminal that wraps at once would scroll the whole screen after its last cell.
  if (last_column && row == lines_ - 1 && strings_.auto_margins && !strings_.wrap_at_next) return;
  // Cells in reading order, in the look of the one before: nothing to move or set.
  if (!cursor_known_ || row_ != row || column_ != column) {
    MoveTo(row, column);
    if (!cursor_known_) return;
  }
  const Look& wanted = LookToWrite(glyph, look);
  if (!look_known_ || !(wanted == look_)) SetLook(wanted);
  if (glyph < 0x80) {
    out_ += static_cast<char>(glyph);
  } else {
    kesh::utf8::Append(glyph, &out_);
  }
  Set(row, column, Cell{glyph, look_, true});
  if (margins_ && column == margins_->right && column >= margins_->left && !last_column) {
    // At a margin the line ends: the next character would go to the next line.
    cursor_known_ = false;
  } else if (!last_column) {
    ++column_;
  } else if (strings_.auto_margins && strings_.wrap_at_next) {
    column_ = columns_;
  } else if (strings_.auto_margins) {
    ++row_;
    column_ = 0;
  }
}

void CellWriter::WriteRepeated(int row, int column, char32_t glyph, const Look& look, int count) {
  MoveTo(row, column);
  if (!cursor_known_) return;
  SetLook(LookToWrite(glyph, look));
  kesh::utf8::Append(glyph, &out_);
  out_ += RepeatSuffix(count);
  for (int c = column; c < column + count; ++c) Set(row, c, Cell{glyph, look_, true});
  column_ += count;
  if (margins_ && column_ - 1 == margins_->right && column >= margins_->left) cursor_known_ = false;
}

void CellWriter::PutRow(int row, int column, const char32_t* glyphs, const Look* const* looks,
                        int count) {
  if (row < 0 || row >= lines_) return;
  auto wrong = [&](int i) {
    const int c = column + i;
    return c >= 0 && c < columns_ && !Shows(At(row, c), glyphs[i], *looks[i]);
  };
  for (int i = 0; i < count;) {
    const char32_t glyph = glyphs[i];
    const Look& look = *looks[i];
    const int at = column + i;
    if (!wrong(i)) {
      ++i;
      continue;
    }
    // The run of this glyph in this look from here, to its last wrong cell, within
    // the stretch of the row that one erase or one count can cover.
    int last_wrong = i;
    const int line_end = at >= 0 ? LineEnd(at) : columns_ - 1;
    for (int end = i + 1;
         end < count && column + end <= line_end && glyphs[end] == glyph && *looks[end] == look;
         ++end) {
      if (wrong(end)) last_wrong = end;
    }
    const int run = last_wrong - i + 1;
    if (run >= 2) {
      int next_wrong = last_wrong + 1;
      while (next_wrong < count && !wrong(next_wrong)) ++next_wrong;
      const bool more = next_wrong < count;
      // One by one costs at least the glyphs; a count or an erase what it says, and
      // an erase also the way on past the run.
      std::size_t best = static_cast<std::size_t>(run) * kesh::utf8::EncodedLength(glyph);
      enum class How { OneByOne, Erase, Repeat } how = How::OneByOne;
      // An erase leaves the terminal's own colours where it does not erase in the
      // current ones.
      const bool erasable = glyph == U' ' && !strings_.erase.empty() && !look.reverse &&
                            (strings_.erase_in_colour || look.background < 0);
      if (erasable) {
        std::size_t cost = Format(With::Erase, run).size();
        if (more) {
          std::size_t on = Format(With::MoveColumn, column + next_wrong).size();
          const std::size_t right = Format(With::Right, column + next_wrong - at).size();
          if (on == 0 || (right != 0 && right < on)) on = right;
          cost += on == 0 ? Format(With::Move, row, column + next_wrong).size() : on;
        }
        if (cost < best) {
          best = cost;
          how = How::Erase;
        }
      }
      // A count never reaches the last column, where the cursor would wait to wrap.
      if (CanRepeat(glyph) && column + last_wrong < columns_ - 1 &&
          (!margins_ || column + last_wrong < line_end)) {
        const std::string& suffix = RepeatSuffix(run);
        if (!suffix.empty() && kesh::utf8::EncodedLength(glyph) + suffix.size() < best)
          how = How::Repeat;
      }
      if (how == How::Erase) {
        MoveTo(row, at, false);
        if (cursor_known_) {
          if (strings_.erase_in_colour) SetLook(LookToWrite(U' ', look));
          out_ += Format(With::Erase, run);
          const Cell blank{U' ', strings_.erase_in_colour ? look_ : Look{}, true};
          for (int c = at; c <= column + last_wrong; ++c) Set(row, c, blank);
        }
        i = last_wrong + 1;
        continue;
      }
      if (how == How::Repeat) {
        WriteRepeated(row, at, glyph, look, run);
        i = last_wrong + 1;
        continue;
      }
    }
    // One by one, the whole run: what costs more for it costs more for its rest too.
    for (; i <= last_wrong; ++i) Put(row, column + i, glyph, look);
  }
}

void CellWriter::Plain() {
  ReleaseMargins();
  if (look_known_ && look_ == Look{}) return;
  out_ += strings_.plain;
  out_ += strings_.plain_pair;
  look_ = Look{};
  look_known_ = true;
}

std::string CellWriter::Drain() {
  return std::exchange(out_, {});
}

}  // namespace hosts
