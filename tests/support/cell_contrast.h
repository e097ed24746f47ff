// WCAG contrast measured in a picture of text cells, as a reader's eye would meet
// it: in each cell the colour that covers most of it (the ground) against the one
// that differs most from it in luminance (the glyph), which a scaled picture always
// shows unblended somewhere. The formulas are WCAG 2's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace testing_support {

double WcagLuminance(const std::uint8_t* rgb);
double WcagContrast(const std::uint8_t* a, const std::uint8_t* b);

// The contrast in each of the 80x25 cells of an RGB picture of `width` x `height`
// pixels (any size: the cells are its 80th and 25th parts, less a margin of
// `margin` pixels inside each side), row by row; none for a cell of one colour.
std::vector<std::optional<double>> CellContrasts(const std::uint8_t* rgb, int width, int height,
                                                 int margin);

}  // namespace testing_support
