/*
 * Turns changed parts of a picture into sixel escape codes, without keeping any state. Changed
 * source areas are first scaled to the shown size and widened to whole cells; each resulting
 * rectangle can then be drawn by one call that samples the source, numbers its colours and writes
 * it in bands six pixels high. Both steps divide by the source and cell sizes, which must not be
 * zero, and must be given the same placement and cell size.
 */
#include "hosts/terminal/sixel_graphics.h"

#include <algorithm>
#include <unordered_map>

namespace hosts {
namespace {

// A colour component as sixel gives it: percent.
int Percent(std::uint8_t value) {
  // Adding 127 rounds to the nearest percent: 2 gives 327 / 255 = 1, where plain division would
  // give 0.
  return (value * 100 + 127) / 255;
}

void AppendRun(std::string& out, char sixel, int count) {
  // A run of three is as long written out as in the repeat form, so repeating saves bytes only
  // from four on.
  if (count >= 4) {
    out += '!' + std::to_string(count) + sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

bool Overlap(const CellArea& a, const CellArea& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::vector<CellArea> CellsToRedraw(const std::vector<Area>& areas, int width, int height,
                                    const PicturePlacement& place, CellSize cell) {
  std::vector<CellArea> cells;
  for (const Area& area : areas) {
    // The shown pixels whose source pixels lie in the area.
    const int x0 = area.x * place.width / width;
    // The far edge rounds up so that a partly covered pixel counts: 320 shown as 800 turns source
    // column 1 into x0 = 2 and x1 = 1919 / 320 = 5.
    const int x1 = ((area.x + area.width) * place.width + width - 1) / width;
    const int y0 = area.y * place.height / height;
    const int y1 = ((area.y + area.height) * place.height + height - 1) / height;
    CellArea next{x0 / cell.width, y0 / cell.height, (x1 + cell.width - 1) / cell.width,
                  (y1 + cell.height - 1) / cell.height};
    // Drawn twice is drawn in vain: overlapping areas become one.
    for (bool joined = true; joined;) {
      // A joined rectangle is larger and may now reach one already passed, so the search starts
      // over until nothing overlaps.
      joined = false;
      for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (!Overlap(*it, next)) continue;
        next = {std::min(it->left, next.left), std::min(it->top, next.top),
                std::max(it->right, next.right), std::max(it->bottom, next.bottom)};
        cells.erase(it);
        joined = true;
        break;
      }
    }
    cells.push_back(next);
  }
  return cells;
}

std::string SixelCells(const std::uint8_t* rgb, int width, int height,
                       const PicturePlacement& place, CellSize cell, const CellArea& cells) {
  const int x0 = cells.left * cell.width, y0 = cells.top * cell.height;
  // The last cell may reach past the picture, and sampling there would read beyond the source.
  const int x1 = std::min(cells.right * cell.width, place.width);
  const int y1 = std::min(cells.bottom * cell.height, place.height);
  if (x1 <= x0 || y1 <= y0) return {};
  const int w = x1 - x0, h = y1 - y0;
  // The shown pixels as colour registers, numbered as the colours first appear: a
  // frame through a palette has 256 at most.
  std::vector<std::uint16_t> registers(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  std::unordered_map<std::uint32_t, int> numbers;
  std::string colours;
  for (int y = 0; y < h; ++y) {
    const int sy = (y0 + y) * height / place.height;
    for (int x = 0; x < w; ++x) {
      const int sx = (x0 + x) * width / place.width;
      const std::uint8_t* p = rgb + (static_cast<std::size_t>(sy) * width + sx) * 3;
      const std::uint32_t key = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
      // A colour seen before keeps its number; a new one gets the next, and is defined once ahead
      // of all bands.
      auto [found, added] = numbers.emplace(key, static_cast<int>(numbers.size()));
      if (added) {
        colours += '#' + std::to_string(found->second) + ";2;" + std::to_string(Percent(p[0])) +
                   ";" + std::to_string(Percent(p[1])) + ";" + std::to_string(Percent(p[2]));
      }
      registers[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(found->second);
    }
  }
  std::string out =
      "\x1b"
      "7\x1b[" +
      std::to_string(place.row + cells.top + 1) + ";" +
      std::to_string(place.column + cells.left + 1) + "H";
  // Square pixels, and pixels a band leaves unset keep what is there.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h) + colours;
  std::vector<char> sixels(static_cast<std::size_t>(w));
  for (int band = 0; band < h; band += 6) {
    std::vector<bool> used(numbers.size(), false);
    for (int y = band; y < std::min(band + 6, h); ++y)
      for (int x = 0; x < w; ++x) used[registers[static_cast<std::size_t>(y) * w + x]] = true;
    bool first = true;
    for (std::size_t colour = 0; colour < used.size(); ++colour) {
      if (!used[colour]) continue;
      int last = -1;
      for (int x = 0; x < w; ++x) {
        int bits = 0;
        for (int k = 0; k < 6 && band + k < h; ++k) {
          if (registers[static_cast<std::size_t>(band + k) * w + x] == static_cast<int>(colour))
            bits |= 1 << k;
        }
        // Bit 0 is the band's top row: rows 0 and 2 give 5, sent as 'D'.
        sixels[x] = static_cast<char>('?' + bits);
        if (bits) last = x;
      }
      // '$' goes back to the band's left edge, so each further colour fills in its own pixels over
      // the same six rows.
      out += first ? "#" : "$#";
      out += std::to_string(colour);
      first = false;
      for (int x = 0; x <= last;) {
        int run = 1;
        while (x + run <= last && sixels[x + run] == sixels[x]) ++run;
        AppendRun(out, sixels[x], run);
        x += run;
      }
    }
    if (band + 6 < h) out += '-';
  }
  return out +
         "\x1b\\\x1b"
         "8";
}

}  // namespace hosts
