// --contrast: text whose colours are hard to tell apart, such as Editorial's dark
// blue on black, is drawn in the same hues made lighter, so that every pair of a
// cell's colours has a contrast of at least 4.5:1 as WCAG measures it. Only the
// host's drawing changes; the machine, its snapshots and the program do not.
#pragma once

#include <cstdint>

#include "machine/display.h"

namespace hosts {

// WCAG 2's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const std::uint8_t* rgb);
// (lighter + 0.05) / (darker + 0.05): 1 to 21.
double ContrastRatio(const std::uint8_t* a, const std::uint8_t* b);

// Pairs below this are raised; a colour on itself shows nothing to read and is left.
constexpr double LeastContrast = 3.0;
// What a raised pair reaches.
constexpr double RaisedContrast = 4.5;

struct CellColours {
  std::uint8_t foreground[3];
  std::uint8_t background[3];
};
// The colours a host draws a cell of `attribute` in: the VGA's text colours, or the
// lighter of them moved towards white, and if that is not enough the darker towards
// black too.
CellColours ReadableColours(std::uint8_t attribute);

// Redraws a text-mode picture of `text_screen` (80x25 cells of 9x16 pixels) in the
// readable colours.
void RaiseContrast(const std::uint8_t* text_screen, machine::Picture& picture);

}  // namespace hosts
