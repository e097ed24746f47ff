// Where the terminal's own scrolling saves writing rows again: between the text
// screen the terminal shows and the one to show next, the block of rows that moved
// up or down together, found by how many of their cells it would put right.
#pragma once

#include <cstdint>
#include <optional>

namespace hosts {

// Rows `top` to `bottom` of the text screen scroll by `count` rows: up for a positive
// count (row r then shows what row r + count showed), down for a negative one; in
// columns `left` to `right`, all of them unless the terminal can keep to some. The
// rows that come in are blank.
struct RowShift {
  int top;
  int bottom;
  int count;
  int left = 0;
  int right = 79;
  bool operator==(const RowShift&) const = default;
};

// The shift that puts the most cells of `wanted` right that are wrong in `shown`
// (both 80x25 text memory), if it puts right at least `minimum_gain` more cells than
// it puts wrong. `within_columns`: the terminal can scroll some columns alone, and
// the shift keeps to those where it gains.
std::optional<RowShift> FindRowShift(const std::uint8_t* shown, const std::uint8_t* wanted,
                                     int minimum_gain, bool within_columns = false);

}  // namespace hosts
