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

}  // namespace
