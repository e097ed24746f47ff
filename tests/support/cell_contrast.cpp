/*
 * Measures how readable each cell of an 80x25 text picture is. CellContrasts counts the colours in
 * a cell, takes the commonest as the ground and returns the highest contrast any other colour has
 * with it, by way of WcagContrast and WcagLuminance.
 */
#include "support/cell_contrast.h"

#include <cmath>
#include <cstring>
#include <map>

namespace testing_support {

double WcagLuminance(const std::uint8_t* rgb) {
  double linear[3];
  for (int k = 0; k < 3; ++k) {
    const double c = rgb[k] / 255.0;
    linear[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

double WcagContrast(const std::uint8_t* a, const std::uint8_t* b) {
  const double la = WcagLuminance(a), lb = WcagLuminance(b);
  // The order of the two does not matter. Black and white give 1.05 / 0.05 = 21, and equal colours
  // give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::optional<double>> CellContrasts(const std::uint8_t* rgb, int width, int height,
                                                 int margin) {
  std::vector<std::optional<double>> contrasts;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      // At width 720 and margin 1, column 1 covers x from 10 up to but not including 17.
      const int left = column * width / 80 + margin, right = (column + 1) * width / 80 - margin;
      const int top = row * height / 25 + margin, bottom = (row + 1) * height / 25 - margin;
      std::map<std::uint32_t, int> counts;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const std::uint8_t* p = rgb + 3 * (std::size_t(y) * width + x);
          ++counts[std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]];
        }
      }
      // This also covers a cell whose margins leave no pixels.
      if (counts.size() < 2) {
        contrasts.emplace_back();
        continue;
      }
      auto unpack = [](std::uint32_t c, std::uint8_t* out) {
        out[0] = std::uint8_t(c >> 16);
        out[1] = std::uint8_t(c >> 8);
        out[2] = std::uint8_t(c);
      };
      std::uint32_t ground = counts.begin()->first;
      // On a tie the smaller packed colour stays, as the map is in ascending order.
      for (const auto& [colour, count] : counts)
        if (count > counts[ground]) ground = colour;
      std::uint8_t g[3], c[3];
      unpack(ground, g);
      double best = 1;
      for (const auto& [colour, count] : counts) {
        unpack(colour, c);
        best = std::max(best, WcagContrast(g, c));
      }
      contrasts.emplace_back(best);
    }
  }
  return contrasts;
}

}  // namespace testing_support
