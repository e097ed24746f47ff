#include "hosts/common/line_keys.h"

#include <algorithm>
#include <deque>

#include "machine/machine.h"

namespace hosts {
namespace {

namespace scan = machine::scan;

constexpr int WindowLines = 21;

struct Place {
  int top;
  bool settled;
};

// What one key does to the window, by the pager's key table; false for a key the
// pager ignores there.
bool Press(std::uint8_t key, int count, Place* place) {
  const int bottom = std::min(place->top + WindowLines, count);
  const int last_top = std::max(count - WindowLines, 0);
  switch (key) {
    case scan::Home:
      *place = {0, true};
      return true;
    case scan::End:
      *place = {last_top, true};
      return true;
    case scan::PgUp:
      if (bottom <= WindowLines) return false;
      *place = {bottom > 2 * WindowLines ? bottom - 2 * WindowLines : 0, true};
      return true;
    case scan::Up:
      if (bottom <= WindowLines) return false;
      *place = {bottom - WindowLines - 1, true};
      return true;
    case scan::Down:
      if (bottom == count) return false;
      *place = {bottom - WindowLines + 1, true};
      return true;
    case scan::PgDn:
      if (bottom == count) return false;
      // Short of the last page the render goes on where the last one stopped.
      *place = bottom < last_top ? Place{bottom, false} : Place{last_top, true};
      return true;
  }
  return false;
}

constexpr std::uint8_t Keys[] = {scan::Down, scan::Up,   scan::PgDn,
                                 scan::PgUp, scan::Home, scan::End};

}  // namespace

std::uint16_t ReachableTop(std::uint16_t line_count, std::uint16_t line) {
  const int last_top = std::max(line_count - WindowLines, 0);
  return static_cast<std::uint16_t>(std::min<int>(line, last_top));
}

std::vector<std::uint8_t> KeysToLine(const view::PagerLines& now, bool settled,
                                     std::uint16_t line) {
  const int count = now.line_count;
  const int target = ReachableTop(now.line_count, line);
  const int start = std::min<int>(now.top_line, std::max(count - WindowLines, 0));
  if (start == target && settled) return {};
  // A breadth-first walk over the window's places: the first to reach the target
  // settled is the shortest. Two places per top line, settled or not.
  const int places = 2 * (std::max(count - WindowLines, 0) + 1);
  auto index = [](const Place& p) { return 2 * p.top + (p.settled ? 1 : 0); };
  std::vector<int> from(static_cast<std::size_t>(places), -1);
  std::vector<std::uint8_t> by(static_cast<std::size_t>(places), 0);
  const Place first{start, settled};
  from[static_cast<std::size_t>(index(first))] = index(first);
  std::deque<Place> queue{first};
  const int goal = 2 * target + 1;
  while (!queue.empty() && from[static_cast<std::size_t>(goal)] < 0) {
    const Place here = queue.front();
    queue.pop_front();
    for (std::uint8_t key : Keys) {
      Place next = here;
      if (!Press(key, count, &next)) continue;
      const auto at = static_cast<std::size_t>(index(next));
      if (from[at] >= 0) continue;
      from[at] = index(here);
      by[at] = key;
      queue.push_back(next);
    }
  }
  // Every top line can be reached (Home, then Down), but a way is never made up.
  if (from[static_cast<std::size_t>(goal)] < 0) return {};
  std::vector<std::uint8_t> keys;
  for (int at = goal; at != index(first); at = from[static_cast<std::size_t>(at)])
    keys.push_back(by[static_cast<std::size_t>(at)]);
  std::reverse(keys.begin(), keys.end());
  return keys;
}

}  // namespace hosts
