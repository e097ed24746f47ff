/*
 * Works out a readable pair of colours for each of the 256 text attributes and repaints a
 * picture's cells with them. Table starts from the machine's own colours, measures each pair with
 * ContrastRatio, and moves the colours that are too close together. ReadableColours and
 * RaiseContrast both read that one table, so a colour looked up for an attribute agrees with the
 * one painted.
 */
#include "hosts/common/contrast.h"

#include <cstring>

namespace hosts {
namespace {

constexpr int Columns = 80, Rows = 25, CellWidth = 9, CellHeight = 16;
constexpr int Steps = 64;  // of the way towards white (or black) tried, in order

// x to the power 2.4 for x in (0, 1], as x squared times its square's fifth root,
// found by Newton's method: the program carries no maths library for one power.
double Power2Point4(double x) {
  const double square = x * x;
  double root = 1;
  // Newton's step for root^5 = square. Starting at 1, at or above the root for the whole input
  // range, it comes down to it without overshooting; zero would end in a division by zero.
  for (int i = 0; i < 60; ++i) root = (4 * root + square / (root * root * root * root)) / 5;
  return square * root;
}

// sRGB's component, 0 to 255, as linear light.
double Linear(std::uint8_t component) {
  static const auto table = [] {
    struct Values {
      double of[256];
    } values;
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      // Components 0 to 10 take the straight part (10 / 255 is 0.039), so the power is never asked
      // for zero.
      values.of[v] = c <= 0.04045 ? c / 12.92 : Power2Point4((c + 0.055) / 1.055);
    }
    return values;
  }();
  return table.of[component];
}

// `rgb` moved `step` / Steps of the way towards `to` (0 or 255 in each component).
void Towards(const std::uint8_t* rgb, int to, int step, std::uint8_t* out) {
  // Steps / 2 rounds a rise to the nearest value: 85 towards 255 at step 32 gives 85 + 5472 / 64 =
  // 170.
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<std::uint8_t>(rgb[k] + ((to - rgb[k]) * step + Steps / 2) / Steps);
}

struct Table {
  CellColours colours[256];
  Table() {
    for (int attribute = 0; attribute < 256; ++attribute) {
      CellColours& c = colours[attribute];
      std::memcpy(c.foreground, machine::TextColours[attribute & 0x0F], 3);
      std::memcpy(c.background, machine::TextColours[attribute >> 4], 3);
      if (std::memcmp(c.foreground, c.background, 3) == 0) continue;
      // A pair between LeastContrast and RaisedContrast keeps its colours; only one under the
      // lower limit is taken up to the higher.
      if (ContrastRatio(c.foreground, c.background) >= LeastContrast) continue;
      const bool foreground_lighter =
          RelativeLuminance(c.foreground) >= RelativeLuminance(c.background);
      std::uint8_t* lighter = foreground_lighter ? c.foreground : c.background;
      std::uint8_t* darker = foreground_lighter ? c.background : c.foreground;
      // lighter and darker point into the table entry and are overwritten at each step, so every
      // step starts from these copies and rounding does not add up. The first step that reaches
      // the ratio is kept, which changes the colour least.
      std::uint8_t light[3], dark[3];
      std::memcpy(light, lighter, 3);
      std::memcpy(dark, darker, 3);
      bool reached = false;
      for (int step = 1; step <= Steps && !reached; ++step) {
        Towards(light, 255, step, lighter);
        reached = ContrastRatio(lighter, darker) >= RaisedContrast;
      }
      // Reached only with the lighter colour already at white.
      for (int step = 1; step <= Steps && !reached; ++step) {
        Towards(dark, 0, step, darker);
        reached = ContrastRatio(lighter, darker) >= RaisedContrast;
      }
    }
  }
};

const Table& Readable() {
  static const Table table;
  return table;
}

}  // namespace

double RelativeLuminance(const std::uint8_t* rgb) {
  return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

double ContrastRatio(const std::uint8_t* a, const std::uint8_t* b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

CellColours ReadableColours(std::uint8_t attribute) {
  return Readable().colours[attribute];
}

void RaiseContrast(const std::uint8_t* text_screen, machine::Picture& picture) {
  const Table& table = Readable();
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      const std::uint8_t attribute = text_screen[160 * row + 2 * column + 1];
      const std::uint8_t* foreground = machine::TextColours[attribute & 0x0F];
      const std::uint8_t* background = machine::TextColours[attribute >> 4];
      const CellColours& to = table.colours[attribute];
      if (std::memcmp(to.foreground, foreground, 3) == 0 &&
          std::memcmp(to.background, background, 3) == 0)
        continue;
      for (int y = row * CellHeight; y < (row + 1) * CellHeight; ++y) {
        std::uint8_t* pixel =
            picture.rgb + 3 * (std::size_t(y) * picture.width + column * CellWidth);
        for (int x = 0; x < CellWidth; ++x, pixel += 3) {
          // Only exact matches are repainted, so pixels of other colours stay. The else keeps a
          // pixel just repainted from being taken for background.
          if (std::memcmp(pixel, foreground, 3) == 0) {
            std::memcpy(pixel, to.foreground, 3);
          } else if (std::memcmp(pixel, background, 3) == 0) {
            std::memcpy(pixel, to.background, 3);
          }
        }
      }
    }
  }
}

}  // namespace hosts
