#include "hosts/terminal/picture_changes.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

// Small enough that a ship's move costs little more than the ship, large enough
// that a frame takes a handful of commands.
constexpr int TileWidth = 16, TileHeight = 8;
// Changed tiles this close in a row go out as one: a command costs about as much.
constexpr int JoinGap = 2;

struct Run {
  int first, last;  // tiles, inclusive
  int top, bottom;  // tile rows, inclusive
};

}  // namespace

std::vector<Area> ChangedAreas(const std::uint8_t* before, const std::uint8_t* after, int width,
                               int height) {
  const int tiles_across = (width + TileWidth - 1) / TileWidth;
  const int tile_rows = (height + TileHeight - 1) / TileHeight;
  std::vector<Run> open, done;
  std::vector<bool> changed(static_cast<std::size_t>(tiles_across));
  for (int tile_row = 0; tile_row < tile_rows; ++tile_row) {
    std::fill(changed.begin(), changed.end(), false);
    const int y_end = std::min(height, (tile_row + 1) * TileHeight);
    for (int y = tile_row * TileHeight; y < y_end; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
      for (int tile = 0; tile < tiles_across; ++tile) {
        if (changed[tile]) continue;
        const int x = tile * TileWidth, w = std::min(TileWidth, width - x);
        const std::size_t at = row + static_cast<std::size_t>(x) * 3;
        if (std::memcmp(before + at, after + at, static_cast<std::size_t>(w) * 3) != 0)
          changed[tile] = true;
      }
    }
    // This row's runs of changed tiles.
    std::vector<Run> runs;
    for (int tile = 0; tile < tiles_across; ++tile) {
      if (!changed[tile]) continue;
      if (!runs.empty() && tile - runs.back().last <= JoinGap) {
        runs.back().last = tile;
      } else {
        runs.push_back({tile, tile, tile_row, tile_row});
      }
    }
    // A run that covers the same tiles as one just above it extends it downwards.
    std::vector<Run> next;
    for (Run& run : runs) {
      auto above = std::find_if(open.begin(), open.end(), [&](const Run& o) {
        return o.first == run.first && o.last == run.last && o.bottom == tile_row - 1;
      });
      if (above != open.end()) {
        run.top = above->top;
        open.erase(above);
      }
      next.push_back(run);
    }
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::vector<Area> areas;
  for (const Run& run : done) {
    Area area;
    area.x = run.first * TileWidth;
    area.y = run.top * TileHeight;
    area.width = std::min(width, (run.last + 1) * TileWidth) - area.x;
    area.height = std::min(height, (run.bottom + 1) * TileHeight) - area.y;
    areas.push_back(area);
  }
  return areas;
}

}  // namespace hosts
