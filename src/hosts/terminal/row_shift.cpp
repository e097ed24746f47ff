#include "hosts/terminal/row_shift.h"

#include <cstring>

#include "data/text_screen.h"

namespace hosts {
namespace {

constexpr int Rows = kesh::ScreenRows, Columns = kesh::ScreenColumns;

// How many cells of row `r` of `a` equal those of row `s` of `b`.
int EqualCells(const std::uint8_t* a, int r, const std::uint8_t* b, int s) {
  const std::uint8_t* x = a + r * kesh::RowBytes;
  const std::uint8_t* y = b + s * kesh::RowBytes;
  if (std::memcmp(x, y, kesh::RowBytes) == 0) return Columns;
  int equal = 0;
  for (int c = 0; c < kesh::RowBytes; c += 2) equal += x[c] == y[c] && x[c + 1] == y[c + 1];
  return equal;
}

}  // namespace

std::optional<RowShift> FindRowShift(const std::uint8_t* shown, const std::uint8_t* wanted,
                                     int minimum_gain) {
  int equal[Rows][Rows];
  for (int r = 0; r < Rows; ++r) {
    for (int s = 0; s < Rows; ++s) equal[r][s] = EqualCells(wanted, r, shown, s);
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
  return best;
}

}  // namespace hosts
