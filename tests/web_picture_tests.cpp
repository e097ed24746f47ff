// The browser page's pieces that need no browser: the canvas is given only the
// rectangles of the picture that changed, and a screen reader is given the screen's
// text as Unicode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/contrast.h"
#include "hosts/web/canvas_image.h"
#include "hosts/web/screen_cells.h"
#include "machine/display.h"

namespace {

using hosts::CanvasBand;
using hosts::CanvasImage;
using hosts::CanvasRect;

// The page's canvas as the bands drawn make it: a new size clears it, and each band's
// rectangle is put from the band's own lines.
struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::vector<CanvasRect> drawn;  // since the last Take

  CanvasImage::Draw On(const CanvasImage& image) {
    return [this, &image](const CanvasBand& band) {
      if (image.Width() != width || image.Height() != height) {
        width = image.Width();
        height = image.Height();
        rgba.assign(4 * width * height, 0);
      }
      const CanvasRect& r = band.rect;
      ASSERT_LE(4 * width * r.height, CanvasImage::BandBytes);
      ASSERT_TRUE(r.x >= 0 && r.width > 0 && r.x + r.width <= width);
      ASSERT_TRUE(r.y >= 0 && r.height > 0 && r.y + r.height <= height);
      for (int line = 0; line < r.height; ++line) {
        std::memcpy(&rgba[4 * ((r.y + line) * width + r.x)], band.rgba + 4 * (line * width + r.x),
                    4 * r.width);
      }
      drawn.push_back(r);
    };
  }
  std::vector<CanvasRect> Take() { return std::exchange(drawn, {}); }
};

// Text mode's picture of `cells` drawn whole by the machine, as RGBA.
std::vector<std::uint8_t> TextPicture(const std::uint8_t* cells, bool contrast) {
  auto picture = std::make_unique<machine::Picture>();
  picture->width = machine::TextPictureWidth;
  picture->height = machine::TextPictureHeight;
  machine::RenderTextRows(cells, *picture, 0, 25);
  if (contrast) hosts::RaiseContrast(cells, *picture);
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 720 * 400; ++i) {
    rgba.insert(rgba.end(), picture->rgb + 3 * i, picture->rgb + 3 * i + 3);
    rgba.push_back(255);
  }
  return rgba;
}

// A screen of every character in turn, in a few attributes, Editorial's dark blue on
// black among them.
std::vector<std::uint8_t> Cells() {
  std::vector<std::uint8_t> cells(4000);
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>(i * 7);
    cells[2 * i + 1] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x01 : 0x1F + i % 5);
  }
  return cells;
}

std::vector<CanvasRect> AllRows() {
  std::vector<CanvasRect> rows;
  for (int row = 0; row < 25; ++row) rows.push_back({0, 16 * row, 720, 16});
  return rows;
}

TEST(CanvasImage, GivenAFirstTextScreenThenEveryRowIsDrawnAsTheMachineDrawsIt) {
  CanvasImage image;
  Canvas canvas;
  const auto cells = Cells();
  EXPECT_TRUE(image.UpdateText(cells.data(), false, canvas.On(image)));
  EXPECT_EQ(canvas.Take(), AllRows());
  EXPECT_EQ(canvas.rgba, TextPicture(cells.data(), false));
  EXPECT_FALSE(image.UpdateText(cells.data(), false, canvas.On(image)));
  EXPECT_EQ(canvas.Take(), std::vector<CanvasRect>{}) << "nothing changed";
}

TEST(CanvasImage, GivenChangedCellsThenOnlyTheirRowsAndColumnsAreDrawn) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // row, byte in the row (character or attribute)
    std::vector<CanvasRect> drawn;
  };
  const Case cases[] = {
      {"one character", {{3, 20}}, {{90, 48, 9, 16}}},
      {"one attribute", {{3, 21}}, {{90, 48, 9, 16}}},
      {"two cells far apart in a row", {{5, 4}, {5, 141}}, {{18, 80, 9 * 69, 16}}},
      {"two rows", {{0, 0}, {1, 0}}, {{0, 0, 9, 16}, {0, 16, 9, 16}}},
      {"the screen's first and last cells",
       {{0, 1}, {24, 159}},
       {{0, 0, 9, 16}, {711, 384, 9, 16}}},
  };
  for (const Case& c : cases) {
    CanvasImage image;
    Canvas canvas;
    auto cells = Cells();
    image.UpdateText(cells.data(), false, canvas.On(image));
    canvas.Take();
    for (const auto& [row, byte] : c.cells) cells[160 * row + byte] ^= 0x42;
    EXPECT_TRUE(image.UpdateText(cells.data(), false, canvas.On(image))) << c.what;
    EXPECT_EQ(canvas.Take(), c.drawn) << c.what;
    EXPECT_EQ(canvas.rgba, TextPicture(cells.data(), false)) << c.what;
  }
}

TEST(CanvasImage, GivenContrastOrAnotherDrawingThenEveryRowIsDrawnAgain) {
  CanvasImage image;
  Canvas canvas;
  const auto cells = Cells();
  image.UpdateText(cells.data(), false, canvas.On(image));
  canvas.Take();
  ASSERT_NE(TextPicture(cells.data(), true), TextPicture(cells.data(), false));
  for (const bool contrast : {true, false}) {
    EXPECT_TRUE(image.UpdateText(cells.data(), contrast, canvas.On(image))) << contrast;
    EXPECT_EQ(canvas.Take(), AllRows()) << contrast;
    EXPECT_EQ(canvas.rgba, TextPicture(cells.data(), contrast)) << contrast;
  }
  image.DrawAllAgain();
  EXPECT_TRUE(image.UpdateText(cells.data(), false, canvas.On(image)));
  EXPECT_EQ(canvas.Take(), AllRows());
}

// Mode 13h's picture of `pixels` through `dac`, as RGBA.
std::vector<std::uint8_t> IndexedPicture(const std::vector<std::uint8_t>& pixels,
                                         const std::uint8_t* dac) {
  std::vector<std::uint8_t> rgba;
  for (const std::uint8_t index : pixels) {
    for (int k = 0; k < 3; ++k) rgba.push_back(machine::SixBitToEightBit(dac[3 * index + k]));
    rgba.push_back(255);
  }
  return rgba;
}

// All of mode 13h's picture, in bands of as many of its lines as one text row's.
std::vector<CanvasRect> AllIndexed() {
  std::vector<CanvasRect> bands;
  for (int y = 0; y < 200; y += 36) bands.push_back({0, y, 320, std::min(36, 200 - y)});
  return bands;
}

TEST(CanvasImage, GivenModeThirteenThenOnlyChangedRowsAreLookedUpInThePalette) {
  CanvasImage image;
  Canvas canvas;
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::uint8_t dac[768] = {};
  dac[3 * 1] = 63;      // entry 1: full red
  dac[3 * 2 + 2] = 21;  // entry 2: a third of blue, 85 in eight bits
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(), AllIndexed());
  pixels[320 * 40 + 100] = 1;
  pixels[320 * 41 + 102] = 2;
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(), (std::vector<CanvasRect>{{100, 40, 3, 2}}));
  const std::uint8_t* red = &canvas.rgba[4 * (320 * 40 + 100)];
  const std::uint8_t* blue = &canvas.rgba[4 * (320 * 41 + 102)];
  EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<int>(blue, blue + 4), (std::vector<int>{0, 0, 85, 255}));
  EXPECT_EQ(canvas.rgba, IndexedPicture(pixels, dac));
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(), std::vector<CanvasRect>{});
  dac[3 * 200] = 1;  // a new palette shows on every pixel
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(), AllIndexed());
  // Text mode's picture after mode 13h, and back: all of it each time.
  const auto cells = Cells();
  image.UpdateText(cells.data(), false, canvas.On(image));
  EXPECT_EQ(canvas.Take(), AllRows());
  EXPECT_EQ(canvas.rgba, TextPicture(cells.data(), false));
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(), AllIndexed());
  EXPECT_EQ(canvas.rgba, IndexedPicture(pixels, dac));
}

TEST(CanvasImage, GivenModeThirteenThenARunOfRowsTallerThanABandIsDrawnInBands) {
  CanvasImage image;
  Canvas canvas;
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::uint8_t dac[768] = {};
  dac[3 * 5 + 1] = 40;
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  canvas.Take();
  // Rows 10 to 99 changed, one pixel each, further right on every row; row 120 alone.
  for (int y = 10; y < 100; ++y) pixels[320 * y + y] = 5;
  pixels[320 * 120 + 7] = 5;
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  EXPECT_EQ(canvas.Take(),
            (std::vector<CanvasRect>{
                {10, 10, 36, 36}, {46, 46, 36, 36}, {82, 82, 18, 18}, {7, 120, 1, 1}}));
  EXPECT_EQ(canvas.rgba, IndexedPicture(pixels, dac));
}

TEST(CanvasImage, GivenModeThirteenThenAChangeInAnyColumnOfARowIsFound) {
  CanvasImage image;
  Canvas canvas;
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  const std::uint8_t dac[768] = {};
  image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
  canvas.Take();
  for (const int y : {0, 99, 199}) {
    for (int x = 0; x < 320; ++x) {
      pixels[320 * y + x] = 7;
      image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
      EXPECT_EQ(canvas.Take(), (std::vector<CanvasRect>{{x, y, 1, 1}})) << x << "," << y;
      pixels[320 * y + x] = 0;
      image.UpdateIndexed(pixels.data(), dac, canvas.On(image));
      EXPECT_EQ(canvas.Take(), (std::vector<CanvasRect>{{x, y, 1, 1}})) << x << "," << y;
    }
  }
}

// The text view's cells: every cell one code point, in its row, the NUL a blank, the
// drawing characters as Unicode's, and each attribute as it is.
TEST(ScreenCells, EveryCellIsOneCodePointOfItsRowWithItsAttribute) {
  std::uint8_t screen[4000];
  for (int i = 0; i < 2000; ++i) {
    screen[2 * i] = static_cast<std::uint8_t>(i % 256);
    screen[2 * i + 1] = static_cast<std::uint8_t>((i * 7) % 256);
  }
  const hosts::ScreenCells cells = hosts::CellsOf(screen);
  ASSERT_EQ(cells.attributes.size(), 2000u);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(static_cast<std::uint8_t>(cells.attributes[i]), (i * 7) % 256) << i;
  }
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = cells.rows.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(cells.rows.substr(start, end - start));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(start, cells.rows.size()) << "every row ended";
  for (const std::string& row : rows) {
    int code_points = 0;
    for (unsigned char byte : row) code_points += (byte & 0xC0) != 0x80;
    EXPECT_EQ(code_points, 80);
  }
  // Row 0 holds codes 00h to 4Fh: the NUL shows as a blank, 01h as the smiling face,
  // 41h as A. Row 2 starts at code A0h: á.
  EXPECT_EQ(rows[0].substr(0, 1), " ");
  EXPECT_EQ(rows[0].substr(1, 3), "☺");
  EXPECT_NE(rows[0].find("@ABC"), std::string::npos);
  EXPECT_EQ(rows[2].substr(0, 2), "á");
}

}  // namespace
