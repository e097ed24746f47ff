// The colours --contrast draws text in: for every attribute, a pair that reads, in
// the hues of the VGA's own, measured by WCAG's formula written out here afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "hosts/common/contrast.h"
#include "hosts/terminal/colour_map.h"
#include "support/cell_contrast.h"

namespace {

using testing_support::WcagContrast;

// The VGA's text colours, from its BIOS DAC table: 00h, AAh and 55h steps, brown's
// green halved.
constexpr std::uint8_t Vga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

TEST(Contrast, MeasuresAsWcagDoes) {
  const std::uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
  EXPECT_NEAR(hosts::ContrastRatio(black, white), 21.0, 1e-9);
  EXPECT_NEAR(hosts::ContrastRatio(white, black), 21.0, 1e-9);
  // Editorial's items: blue on black, about 1.6:1.
  EXPECT_NEAR(hosts::ContrastRatio(Vga[1], black), 1.58, 0.01);
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b)
      EXPECT_NEAR(hosts::ContrastRatio(Vga[a], Vga[b]), WcagContrast(Vga[a], Vga[b]), 1e-9);
}

// Whether `raised` is `original` moved towards `end` (0 or 255) by one fraction in
// all three components, within rounding: the same hue.
bool SameHueTowards(const std::uint8_t* original, const std::uint8_t* raised, int end) {
  int widest = 0;
  for (int k = 1; k < 3; ++k)
    if (std::abs(end - original[k]) > std::abs(end - original[widest])) widest = k;
  if (original[widest] == end) return std::memcmp(original, raised, 3) == 0;
  const double fraction = double(raised[widest] - original[widest]) / (end - original[widest]);
  if (fraction < 0 || fraction > 1) return false;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(raised[k] - (original[k] + fraction * (end - original[k]))) > 1.0) return false;
  }
  return true;
}

TEST(Contrast, EveryAttributeReadsInTheSameHues) {
  int raised = 0;
  for (int attribute = 0; attribute < 256; ++attribute) {
    SCOPED_TRACE(attribute);
    const std::uint8_t* fg = Vga[attribute & 0x0F];
    const std::uint8_t* bg = Vga[attribute >> 4];
    const hosts::CellColours drawn = hosts::ReadableColours(static_cast<std::uint8_t>(attribute));
    const double before = WcagContrast(fg, bg),
                 after = WcagContrast(drawn.foreground, drawn.background);
    if ((attribute & 0x0F) == attribute >> 4 || before >= 3) {
      // A colour on itself, or a pair that reads: as the VGA draws it.
      EXPECT_EQ(std::memcmp(drawn.foreground, fg, 3), 0);
      EXPECT_EQ(std::memcmp(drawn.background, bg, 3), 0);
      continue;
    }
    ++raised;
    EXPECT_GE(after, 4.5);
    // The lighter of the two goes towards white; the darker stays, or goes towards black.
    const bool fg_lighter = WcagContrast(fg, Vga[0]) >= WcagContrast(bg, Vga[0]);
    EXPECT_TRUE(SameHueTowards(fg_lighter ? fg : bg,
                               fg_lighter ? drawn.foreground : drawn.background, 255));
    EXPECT_TRUE(
        SameHueTowards(fg_lighter ? bg : fg, fg_lighter ? drawn.background : drawn.foreground, 0));
  }
  // Blue, red, magenta and dark grey on black among them.
  EXPECT_GT(raised, 4);
}

}  // namespace

namespace {

// In a terminal: the colours of each attribute as direct colour and as the entries of
// 256, read back by the terminals' own tables.
TEST(Contrast, TerminalColoursKeepThePairsReadable) {
  for (hosts::Palette palette : {hosts::Palette::Direct, hosts::Palette::Nearest}) {
    for (int attribute = 0; attribute < 256; ++attribute) {
      SCOPED_TRACE(attribute);
      const hosts::CellLook plain = hosts::LookOf(palette, static_cast<std::uint8_t>(attribute));
      const hosts::CellLook look =
          hosts::ReadableLookOf(palette, static_cast<std::uint8_t>(attribute));
      auto rgb = [&](int number, std::uint8_t* out) {
        if (palette == hosts::Palette::Direct) {
          out[0] = std::uint8_t(number >> 16);
          out[1] = std::uint8_t(number >> 8);
          out[2] = std::uint8_t(number);
        } else {
          hosts::Xterm256Colour(number, out);
        }
      };
      const double vga = WcagContrast(Vga[attribute & 15], Vga[attribute >> 4]);
      if ((attribute & 15) == attribute >> 4 || vga >= 3) {
        EXPECT_EQ(look, plain);
        continue;
      }
      std::uint8_t fg[3], bg[3];
      rgb(look.foreground, fg);
      rgb(look.background, bg);
      EXPECT_GE(WcagContrast(fg, bg), 4.5);
    }
  }
}

}  // namespace
