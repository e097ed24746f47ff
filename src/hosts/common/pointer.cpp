#include "hosts/common/pointer.h"

#include <algorithm>

#include "data/menu_shape.h"
#include "machine/machine.h"

namespace hosts {
namespace {

namespace scan = machine::scan;

bool Paging(const view::ReaderView& reader) {
  return reader.screen == view::Screen::Pager || reader.screen == view::Screen::Reward;
}

// The menu's lists are of odd lengths, so one way round is always the shorter.
static_assert(kesh::CategoryCount % 2 == 1 && kesh::ItemsPerCategory % 2 == 1);

// The shorter way round a list that wraps, from `from` to `to` (both from 1), as
// presses of `back` or `forward`.
void Reach(int from, int to, int size, std::uint8_t back, std::uint8_t forward, KeyTaps* keys) {
  const int ahead = ((to - from) % size + size) % size;
  const int behind = size - ahead;
  if (ahead == 0) return;
  const bool go_forward = ahead < behind;
  for (int i = 0; i < (go_forward ? ahead : behind); ++i) keys->Add(go_forward ? forward : back);
}

int StripOf(int column) {
  return column / kesh::StripColumns + 1;
}

KeyTaps MenuClick(const view::ReaderView& reader, int row, int column) {
  KeyTaps keys;
  const int current = reader.menu.category;
  if (row == kesh::CategoryRow) {
    Reach(current, StripOf(column), kesh::CategoryCount, scan::Left, scan::Right, &keys);
    return keys;
  }
  const int item = row - kesh::ItemAreaTopRow + 1;
  // Only the current category's list is on the screen.
  if (item < 1 || item > kesh::ItemsPerCategory || StripOf(column) != current) return keys;
  Reach(reader.menu.item[current - 1], item, kesh::ItemsPerCategory, scan::Up, scan::Down, &keys);
  keys.Add(scan::Enter);
  return keys;
}

}  // namespace

KeyTaps ClickKeys(const view::ReaderView& reader, int row, int column, Button button) {
  if (row < 0 || row >= kesh::ScreenRows || column < 0 || column >= kesh::ScreenColumns) return {};
  if (reader.screen == view::Screen::Menu && button == Button::Left) {
    return MenuClick(reader, row, column);
  }
  KeyTaps keys;
  if (Paging(reader) && button != Button::Left) keys.Add(scan::Esc);
  if (reader.screen == view::Screen::Briefing && button == Button::Left) keys.Add(scan::Enter);
  return keys;
}

KeyTaps WheelKeys(const view::ReaderView& reader, int notches) {
  KeyTaps keys;
  // More notches than the taps can hold would only be cut off below.
  const int limit = static_cast<int>(machine::KeyQueueCapacity);
  notches = std::clamp(notches, -limit, limit);
  int presses = 0;
  if (reader.screen == view::Screen::Menu) {
    presses = notches;
  } else if (Paging(reader)) {
    presses = notches * WheelLinesPerNotch;
  }
  const std::uint8_t key = presses > 0 ? scan::Down : scan::Up;
  for (int i = 0; i < (presses > 0 ? presses : -presses); ++i) {
    if (!keys.Add(key)) break;
  }
  return keys;
}

}  // namespace hosts
