#include "hosts/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hosts {

void SharpScaler::Build(int source, int shown, std::vector<Tap>* taps, std::vector<int>* first,
                        std::vector<int>* last) {
  taps->assign(std::size_t(std::max(shown, 0)), Tap{0, 0, 0});
  first->assign(std::size_t(std::max(source, 0)), shown);
  last->assign(std::size_t(std::max(source, 0)), -1);
  if (source <= 0 || shown <= 0) return;
  for (int i = 0; i < shown; ++i) {
    Tap tap{};
    if (shown >= source) {
      // Each shown pixel takes the colours under it by how much of it they cover: a
      // picture's pixel covers one or two shown pixels whole for every whole repeat,
      // and shares at most one with its neighbour. In units of 1/shown of a pixel of
      // the picture, shown pixel i covers [i * source, (i + 1) * source).
      const long start = long(i) * source, end = long(i + 1) * source;
      const long left = start / shown, right = (end - 1) / shown;
      tap.from = std::uint16_t(left);
      tap.to = std::uint16_t(right);
      if (right != left) {
        const long weight = ((end - right * shown) * 256 + source / 2) / source;
        tap.weight = std::uint16_t(std::clamp(weight, 0L, 256L));
      }
    } else {
      // Smaller than the picture: sampled linearly between the nearest two.
      double at = (i + 0.5) * source / shown - 0.5;
      at = std::clamp(at, 0.0, double(source - 1));
      tap.from = std::uint16_t(at);
      tap.to = std::uint16_t(std::min(int(tap.from) + 1, source - 1));
      tap.weight = std::uint16_t(std::lround((at - tap.from) * 256));
    }
    if (tap.weight == 0 || tap.from == tap.to) tap = {tap.from, tap.from, 0};
    if (tap.weight >= 256) tap = {tap.to, tap.to, 0};
    (*taps)[i] = tap;
    for (int s : {int(tap.from), int(tap.to)}) {
      (*first)[s] = std::min((*first)[s], i);
      (*last)[s] = std::max((*last)[s], i);
    }
  }
}

void SharpScaler::SetSizes(int source_width, int source_height, int shown_width, int shown_height) {
  source_width_ = source_width;
  Build(source_width, shown_width, &columns_, &first_column_, &last_column_);
  Build(source_height, shown_height, &lines_, &first_line_, &last_line_);
  line_a_.assign(columns_.size(), 0);
  line_b_.assign(columns_.size(), 0);
}

PixelRect SharpScaler::Touched(const PixelRect& source) const {
  if (source.width <= 0 || source.height <= 0 || columns_.empty() || lines_.empty()) {
    return {0, 0, 0, 0};
  }
  int left = int(columns_.size()), right = -1, top = int(lines_.size()), bottom = -1;
  for (int x = source.x; x < source.x + source.width; ++x) {
    left = std::min(left, first_column_[x]);
    right = std::max(right, last_column_[x]);
  }
  for (int y = source.y; y < source.y + source.height; ++y) {
    top = std::min(top, first_line_[y]);
    bottom = std::max(bottom, last_line_[y]);
  }
  if (right < left || bottom < top) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

void SharpScaler::Draw(const std::uint32_t* pixels, const PixelRect& area, std::uint32_t* out,
                       int out_pitch) const {
  if (area.width <= 0 || area.height <= 0) return;
  const int left = area.x, right = area.x + area.width;
  // The picture's columns that the area's take their colours from.
  int first = source_width_, last = -1;
  for (int x = left; x < right; ++x) {
    first = std::min(first, int(columns_[x].from));
    last = std::max(last, int(columns_[x].to));
  }
  const std::size_t span = sizeof(std::uint32_t) * std::size_t(last - first + 1);
  auto line_of = [&](int source_line) { return pixels + std::size_t(source_line) * source_width_; };
  // Lines that look alike there scale alike: text has many, and so has a plain ground.
  auto alike = [&](int a, int b) {
    return a >= 0 && std::memcmp(line_of(a) + first, line_of(b) + first, span) == 0;
  };
  auto scale = [&](int source_line, std::vector<std::uint32_t>& line) {
    const std::uint32_t* in = line_of(source_line);
    for (int x = left; x < right; ++x) {
      const Tap& tap = columns_[x];
      line[x] = tap.weight ? Mix(in[tap.from], in[tap.to], tap.weight) : in[tap.from];
    }
  };
  // The source lines that line_a_ and line_b_ hold, scaled across the area.
  int in_a = -1, in_b = -1;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const Tap& tap = lines_[y];
    if (in_a != tap.from) {
      if (in_b == tap.from) {
        line_a_.swap(line_b_);
        std::swap(in_a, in_b);
      } else {
        if (!alike(in_a, tap.from)) scale(tap.from, line_a_);
        in_a = tap.from;
      }
    }
    std::uint32_t* row = out + std::size_t(y) * out_pitch;
    if (tap.weight == 0 || alike(in_a, tap.to)) {
      std::memcpy(row + left, line_a_.data() + left, sizeof(std::uint32_t) * area.width);
      continue;
    }
    if (in_b != tap.to) {
      if (!alike(in_b, tap.to)) scale(tap.to, line_b_);
      in_b = tap.to;
    }
    for (int x = left; x < right; ++x) row[x] = Mix(line_a_[x], line_b_[x], tap.weight);
  }
}

}  // namespace hosts
