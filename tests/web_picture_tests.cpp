// The browser page's pieces that need no browser: the canvas is given only the
// rectangles of the picture that changed, and a screen reader is given the screen's
// text as Unicode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosts/web/canvas_image.h"
#include "hosts/web/screen_cells.h"
#include "machine/machine.h"
#include "support/headless.h"

namespace {

using hosts::CanvasImage;
using hosts::CanvasRect;

std::unique_ptr<machine::Picture> Blank(int width, int height) {
  auto picture = std::make_unique<machine::Picture>();
  std::memset(picture.get(), 0, sizeof *picture);
  picture->width = width;
  picture->height = height;
  return picture;
}

void Paint(machine::Picture& picture, int x, int y, std::uint8_t red) {
  picture.rgb[3 * (y * picture.width + x)] = red;
}

TEST(CanvasImage, GivenAFirstPictureThenAllOfItIsDrawn) {
  CanvasImage canvas;
  const auto picture = Blank(320, 200);
  EXPECT_EQ(canvas.Update(*picture), (std::vector<CanvasRect>{{0, 0, 320, 200}}));
  EXPECT_EQ(canvas.Update(*picture), std::vector<CanvasRect>{}) << "nothing changed";
}

TEST(CanvasImage, GivenChangedPixelsThenOnlyTheirRowsAndColumnsAreDrawn) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pixels;  // x, y
    std::vector<CanvasRect> drawn;
  };
  const Case cases[] = {
      {"one pixel", {{7, 3}}, {{7, 3, 1, 1}}},
      {"two neighbouring rows", {{5, 10}, {9, 11}}, {{5, 10, 5, 2}}},
      {"two bands", {{0, 0}, {319, 199}}, {{0, 0, 1, 1}, {319, 199, 1, 1}}},
      {"a whole row", {{0, 50}, {319, 50}}, {{0, 50, 320, 1}}},
  };
  for (const Case& c : cases) {
    CanvasImage canvas;
    auto picture = Blank(320, 200);
    canvas.Update(*picture);
    for (const auto& [x, y] : c.pixels) Paint(*picture, x, y, 200);
    EXPECT_EQ(canvas.Update(*picture), c.drawn) << c.what;
    // What the canvas holds is the picture, opaque.
    for (const auto& [x, y] : c.pixels) {
      const std::uint8_t* rgba = canvas.Rgba() + 4 * (y * 320 + x);
      EXPECT_EQ(rgba[0], 200) << c.what;
      EXPECT_EQ(rgba[3], 255) << c.what;
    }
  }
}

TEST(CanvasImage, GivenANewModeThenEverythingIsDrawnAgain) {
  CanvasImage canvas;
  canvas.Update(*Blank(720, 400));
  const auto graphics = Blank(320, 200);
  EXPECT_EQ(canvas.Update(*graphics), (std::vector<CanvasRect>{{0, 0, 320, 200}}));
  EXPECT_EQ(canvas.Width(), 320);
  EXPECT_EQ(canvas.Update(*Blank(720, 400)), (std::vector<CanvasRect>{{0, 0, 720, 400}}));
}

TEST(CanvasImage, GivenAPictureChangedBackThenTheCanvasFollowsEveryChange) {
  CanvasImage canvas;
  auto picture = Blank(320, 200);
  canvas.Update(*picture);
  Paint(*picture, 10, 10, 99);
  canvas.Update(*picture);
  Paint(*picture, 10, 10, 0);
  EXPECT_EQ(canvas.Update(*picture), (std::vector<CanvasRect>{{10, 10, 1, 1}}));
  EXPECT_EQ(canvas.Rgba()[4 * (10 * 320 + 10)], 0);
}

TEST(CanvasImage, GivenAPictureTakenInBandsThenTheSameRectanglesAreDrawnAsForAllOfIt) {
  auto before = Blank(720, 400);
  auto after = Blank(720, 400);
  // Changes on both sides of a text row's edge (lines 15 and 16), alone, and at the
  // picture's last line and column.
  Paint(*after, 30, 15, 9);
  Paint(*after, 40, 16, 9);
  Paint(*after, 5, 100, 9);
  Paint(*after, 719, 399, 9);
  for (const int band : {400, 16, 7, 1}) {
    CanvasImage whole, banded;
    const auto Banded = [&](const machine::Picture& picture) {
      banded.BeginLines(picture.width, picture.height);
      for (int first = 0; first < picture.height; first += band) {
        banded.TakeLines(picture.rgb + 3 * first * picture.width, first,
                         std::min(band, picture.height - first));
      }
      return banded.EndLines();
    };
    EXPECT_EQ(Banded(*before), whole.Update(*before)) << band;
    const std::vector<CanvasRect> changed = whole.Update(*after);
    EXPECT_EQ(changed,
              (std::vector<CanvasRect>{{30, 15, 11, 2}, {5, 100, 1, 1}, {719, 399, 1, 1}}));
    EXPECT_EQ(Banded(*after), changed) << band;
    EXPECT_EQ(std::memcmp(banded.Rgba(), whole.Rgba(), 4 * 720 * 400), 0) << band;
  }
}

TEST(CanvasImage, GivenModeThirteenThenOnlyChangedRowsAreLookedUpInThePalette) {
  CanvasImage canvas;
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::uint8_t dac[768] = {};
  dac[3 * 1] = 63;      // entry 1: full red
  dac[3 * 2 + 2] = 21;  // entry 2: a third of blue, 85 in eight bits
  EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{0, 0, 320, 200}}));
  pixels[320 * 40 + 100] = 1;
  pixels[320 * 41 + 102] = 2;
  EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{100, 40, 3, 2}}));
  const std::uint8_t* red = canvas.Rgba() + 4 * (320 * 40 + 100);
  const std::uint8_t* blue = canvas.Rgba() + 4 * (320 * 41 + 102);
  EXPECT_EQ(std::vector<int>(red, red + 4), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<int>(blue, blue + 4), (std::vector<int>{0, 0, 85, 255}));
  EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), std::vector<CanvasRect>{});
  dac[3 * 200] = 1;  // a new palette shows on every pixel
  EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{0, 0, 320, 200}}));
  // Text mode's picture after mode 13h, and back: all of it each time.
  EXPECT_EQ(canvas.Update(*Blank(720, 400)), (std::vector<CanvasRect>{{0, 0, 720, 400}}));
  EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{0, 0, 320, 200}}));
}

TEST(CanvasImage, GivenModeThirteenThenAChangeInAnyColumnOfARowIsFound) {
  CanvasImage canvas;
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  const std::uint8_t dac[768] = {};
  canvas.UpdateIndexed(pixels.data(), dac);
  for (const int y : {0, 99, 199}) {
    for (int x = 0; x < 320; ++x) {
      pixels[320 * y + x] = 7;
      EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{x, y, 1, 1}}))
          << x << "," << y;
      pixels[320 * y + x] = 0;
      EXPECT_EQ(canvas.UpdateIndexed(pixels.data(), dac), (std::vector<CanvasRect>{{x, y, 1, 1}}))
          << x << "," << y;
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
