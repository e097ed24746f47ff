#include "hosts/terminal/row_shift.h"

#include <cstring>

#include "data/text_screen.h"

namespace hosts {
namespace {

constexpr int Rows = kesh::ScreenRows, Columns = kesh::ScreenColumns;

// The cells of a screen's rows, two bytes each as one number, to be compared a row
// at a time.
using Cells = std::uint16_t[Rows][Columns];

void ReadCells(const std::uint8_t* screen, Cells& cells) {
  std::memcpy(cells, screen, sizeof(Cells));
}

// How many cells of row `r` of `a` equal those of row `s` of `b`.
int EqualCells(const Cells& a, int r, const Cells& b, int s) {
  int equal = 0;
  for (int c = 0; c < Columns; ++c) equal += a[r][c] == b[s][c];
  return equal;
}

bool Same(const std::uint8_t* a, int r, const std::uint8_t* b, int s, int c) {
  const int i = r * kesh::RowBytes + 2 * c, j = s * kesh::RowBytes + 2 * c;
  return a[i] == b[j] && a[i + 1] == b[j + 1];
}

// The columns of `shift` where it gains the most: the whole width unless a narrower
// block of columns gains more.
void KeepToColumns(const std::uint8_t* shown, const std::uint8_t* wanted, RowShift* shift) {
  int gain[Columns] = {};
  const int count = shift->count;
  for (int r = shift->top; r <= shift->bottom; ++r) {
    const int from = r + count;
    const bool moved = from >= shift->top && from <= shift->bottom;
    for (int c = 0; c < Columns; ++c) {
      if (moved) gain[c] += Same(wanted, r, shown, from, c);
      gain[c] -= Same(wanted, r, shown, r, c);
    }
  }
  int whole = 0;
  for (int c = 0; c < Columns; ++c) whole += gain[c];
  // The block of columns with the largest sum of gains.
  int best = whole, best_left = 0, best_right = Columns - 1;
  int sum = 0, left = 0;
  for (int c = 0; c < Columns; ++c) {
    if (sum <= 0) {
      sum = 0;
      left = c;
    }
    sum += gain[c];
    if (sum > best && c > left) {
      best = sum;
      best_left = left;
      best_right = c;
    }
  }
  shift->left = best_left;
  shift->right = best_right;
}

}  // namespace

std::optional<RowShift> FindRowShift(const std::uint8_t* shown, const std::uint8_t* wanted,
                                     int minimum_gain, bool within_columns) {
  static_assert(sizeof(Cells) == kesh::ScreenRows * kesh::RowBytes);
  Cells wanted_cells, shown_cells;
  ReadCells(wanted, wanted_cells);
  ReadCells(shown, shown_cells);
  int equal[Rows][Rows];
  for (int r = 0; r < Rows; ++r) {
    for (int s = 0; s < Rows; ++s) equal[r][s] = EqualCells(wanted_cells, r, shown_cells, s);
  }
  std::optional<RowShift> best;
  int best_gain = minimum_gain - 1;
  for (int count = 1; count < Rows; ++count) {
    for (int sign : {1, -1}) {
      // moved[r]: what row r gains when it shows the row `count` away; kept[r]: what it
      // loses when it comes in blank. As running sums, from row 0.
      int moved[Rows + 1] = {}, kept[Rows + 1] = {};
      for (int r = 0; r < Rows; ++r) {
        const int from = r + sign * count;
        const int gain = from >= 0 && from < Rows ? equal[r][from] - equal[r][r] : 0;
        moved[r + 1] = moved[r] + gain;
        kept[r + 1] = kept[r] + equal[r][r];
      }
      for (int top = 0; top < Rows; ++top) {
        for (int bottom = top + count; bottom < Rows; ++bottom) {
          // Up: rows top..bottom-count take the rows below; the last `count` come in.
          // Down: rows top+count..bottom take the rows above; the first `count` come in.
          const int gain =
              sign > 0 ? moved[bottom - count + 1] - moved[top] -
                             (kept[bottom + 1] - kept[bottom - count + 1])
                       : moved[bottom + 1] - moved[top + count] - (kept[top + count] - kept[top]);
          if (gain > best_gain) {
            best_gain = gain;
            best = RowShift{top, bottom, sign * count};
          }
        }
      }
    }
  }
  if (best && within_columns) KeepToColumns(shown, wanted, &*best);
  return best;
}

}  // namespace hosts
