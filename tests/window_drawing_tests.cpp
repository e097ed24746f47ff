// How the window draws: the parts of the machine's picture that changed between two
// looks, and the sharp scaling of the picture into the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "hosts/window/sharp_scaler.h"
#include "hosts/window/shown_picture.h"
#include "machine/display.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/rects.h"

namespace {

using hosts::PixelRect;
using hosts::SharpScaler;
using hosts::ShownPicture;

// Shared by the ShownPicture under test and by ScanOut, so that their 32-bit pixels can be
// compared word for word. With two different formats the comparison would fail though the colours
// agreed.
const hosts::PixelFormat Format{16, 8, 0, 0xFF000000u};

// The machine's own scan-out, in the window's format.
std::vector<std::uint32_t> ScanOut(int* width, int* height) {
  auto picture = std::make_unique<machine::Picture>();
  machine::RenderDisplay(*picture);
  *width = picture->width;
  *height = picture->height;
  std::vector<std::uint32_t> pixels(std::size_t(picture->width) * picture->height);
  // The picture holds three bytes a pixel with no gap between rows, so pixel i starts at byte 3 *
  // i.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Format.Pixel(picture->rgb + 3 * i);
  return pixels;
}

bool Inside(int x, int y, const std::vector<PixelRect>& rects) {
  for (const PixelRect& r : rects) {
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  }
  return false;
}

// The machine's memories are global, so power-on before each test clears away what the last one
// left. Each test also gets its own ShownPicture, which has not looked yet and so reports its
// first look as a whole change.
class ShownPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::PowerOn(); }
  // A row is 80 cells of two bytes, the character first and its attribute after it: row 3, column
  // 10 is bytes 500 and 501. Nothing is checked, so callers keep to rows 0 to 24 and columns 0 to
  // 79.
  void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    machine::TextScreen[160 * row + 2 * column] = character;
    machine::TextScreen[160 * row + 2 * column + 1] = attribute;
  }
  ShownPicture shown{Format};
};

TEST_F(ShownPictureTest, AChangedCellIsItsOwnNineBySixteenPixels) {
  // The first look has nothing to compare with, so it reports the full 80 by 9 and 25 by 16
  // pixels. The second, with nothing written between, reports none: a look replaces the earlier
  // changes and does not add to them.
  shown.Look();
  EXPECT_TRUE(shown.ChangedWhole());
  ASSERT_EQ(shown.Changes().size(), 1u);
  EXPECT_EQ(shown.Changes()[0], (PixelRect{0, 0, 720, 400}));
  shown.Look();
  EXPECT_FALSE(shown.ChangedWhole());
  EXPECT_TRUE(shown.Changes().empty());

  // A cell's rectangle starts at 9 times its column and 16 times its row. Columns 2 and 7 of one
  // row become a single rectangle from 18 to 72, with the unchanged cells between them included;
  // cells (3, 10) and (4, 11) span 90 to 108 and 48 to 80.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // row, column
    std::vector<PixelRect> changes;
  } cases[] = {
      {"one cell", {{3, 10}}, {{90, 48, 9, 16}}},
      {"the last cell", {{24, 79}}, {{711, 384, 9, 16}}},
      {"two cells of a row", {{5, 2}, {5, 7}}, {{18, 80, 54, 16}}},
      {"cells of rows next to each other, one over the other: one",
       {{3, 10}, {4, 11}},
       {{90, 48, 18, 32}}},
      {"cells of rows next to each other, far across: two",
       {{3, 10}, {4, 20}},
       {{90, 48, 9, 16}, {180, 64, 9, 16}}},
      {"rows apart: two", {{1, 0}, {20, 79}}, {{0, 16, 9, 16}, {711, 320, 9, 16}}},
  };
  // Each case writes a new character because cells come back: (3, 10) is in three cases, and
  // writing the same bytes again would be no change.
  std::uint8_t character = 'A';
  for (const Case& c : cases) {
    for (auto [row, column] : c.cells) PutCell(row, column, character, 0x1E);
    ++character;
    shown.Look();
    EXPECT_FALSE(shown.ChangedWhole()) << c.what;
    EXPECT_EQ(shown.Changes(), c.changes) << c.what;
  }
}

TEST_F(ShownPictureTest, AChangedFramePixelIsOneAndAPaletteChangeIsEverything) {
  machine::SetVideoMode(machine::GraphicsMode);
  shown.Look();
  EXPECT_TRUE(shown.ChangedWhole()) << "a mode change";
  EXPECT_EQ(shown.Width(), 320);
  EXPECT_EQ(shown.Height(), 200);
  machine::GraphicsFrame[320 * 5 + 7] = 9;
  shown.Look();
  EXPECT_EQ(shown.Changes(), (std::vector<PixelRect>{{7, 5, 1, 1}}));
  machine::GraphicsFrame[320 * 6 + 2] = 9;
  machine::GraphicsFrame[320 * 6 + 300] = 9;
  machine::GraphicsFrame[320 * 199 + 319] = 9;
  machine::GraphicsFrame[64000] = 9;  // never shown
  shown.Look();
  // The comparison minds the order: rectangles are expected from the top down and, on one line,
  // from left to right.
  EXPECT_EQ(shown.Changes(),
            (std::vector<PixelRect>{{2, 6, 1, 1}, {300, 6, 1, 1}, {319, 199, 1, 1}}));
  // Three bytes a colour, so this sets the first component of colour 9. No byte of the frame
  // changes, yet pixels drawn in that colour look different, so the whole picture must be
  // reported.
  std::uint8_t palette[768] = {};
  palette[3 * 9] = 63;
  machine::LoadPalette(palette);
  shown.Look();
  EXPECT_TRUE(shown.ChangedWhole());
  machine::SetVideoMode(machine::TextMode);
  shown.Look();
  EXPECT_TRUE(shown.ChangedWhole());
  EXPECT_EQ(shown.Width(), 720);
}

// What moves in the frame is told apart from what does not: two sprites on the same
// lines are two rectangles, each around its own pixels, not the band between them.
TEST_F(ShownPictureTest, ShapesApartInTheFrameAreApartInTheChanges) {
  machine::SetVideoMode(machine::GraphicsMode);
  // Takes up the whole change that the mode switch brings, so that the cases below see just their
  // own pixels.
  shown.Look();
  struct Pixel {
    int x, y;
  };
  struct Case {
    const char* what;
    std::vector<Pixel> pixels;
    std::vector<PixelRect> changes;
  } cases[] = {
      {"one pixel", {{7, 5}}, {{7, 5, 1, 1}}},
      {"two on a line, seven apart: one", {{10, 3}, {18, 3}}, {{10, 3, 9, 1}}},
      {"two on a line, eight apart: two", {{10, 3}, {19, 3}}, {{10, 3, 1, 1}, {19, 3, 1, 1}}},
      {"a ring: one", {{50, 50}, {48, 51}, {52, 51}, {50, 52}}, {{48, 50, 5, 3}}},
      {"a diagonal line: one", {{20, 20}, {21, 21}, {22, 22}, {23, 23}}, {{20, 20, 4, 4}}},
      {"two shapes on the same lines, far apart: two",
       {{100, 80}, {101, 81}, {100, 82}, {240, 81}, {241, 82}, {240, 83}},
       {{100, 80, 2, 3}, {240, 81, 2, 3}}},
      {"a line apart, one above the other: two",
       {{30, 10}, {30, 12}},
       {{30, 10, 1, 1}, {30, 12, 1, 1}}},
      {"a V whose arms meet below: one",
       {{60, 90}, {70, 90}, {61, 91}, {69, 91}, {62, 92}, {68, 92}, {65, 93}},
       {{60, 90, 11, 4}}},
  };
  // A new colour for each case makes a pixel used before, such as (10, 3), change again. Pixels
  // left from earlier cases keep their colour and are not reported.
  std::uint8_t colour = 1;
  for (const Case& c : cases) {
    for (const Pixel& p : c.pixels) machine::GraphicsFrame[320 * p.y + p.x] = colour;
    ++colour;
    shown.Look();
    EXPECT_FALSE(shown.ChangedWhole()) << c.what;
    EXPECT_EQ(shown.Changes(), c.changes) << c.what;
  }
}

// Random writes to the machine's memories and palette: after every look the pixels
// are the machine's scan-out, and whatever changed lies in the changes reported.
TEST_F(ShownPictureTest, AfterEveryLookThePixelsAreTheScanOutAndTheChangesHoldEveryDifference) {
  // The seed is fixed, so a failing step comes again on the next run with the same library.
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<std::uint32_t> before;
  for (int step = 0; step < 300; ++step) {
    if (pick(40) == 0) {
      machine::SetVideoMode(pick(2) ? machine::GraphicsMode : machine::TextMode);
    }
    if (pick(30) == 0) {
      std::uint8_t palette[768];
      for (std::uint8_t& v : palette) v = std::uint8_t(pick(64));
      machine::LoadPalette(palette);
    }
    // From none to five writes, to either memory whatever the mode. A write to the memory not on
    // show must not disturb the pixels now, but has to appear once the mode changes.
    for (int n = pick(6); n > 0; --n) {
      if (pick(2)) {
        machine::TextScreen[pick(4000)] = std::uint8_t(pick(256));
      } else {
        const int at = pick(64000), length = 1 + pick(40);
        // Cut off at the end of the shown frame: a run of 40 from 63990 writes 10 bytes. A run may
        // go on from one line to the next.
        std::fill_n(machine::GraphicsFrame + at, std::min(length, 64000 - at),
                    std::uint8_t(pick(256)));
      }
    }
    shown.Look();
    int width = 0, height = 0;
    const std::vector<std::uint32_t> expected = ScanOut(&width, &height);
    ASSERT_EQ(shown.Width(), width);
    ASSERT_EQ(shown.Height(), height);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), shown.Pixels())) << "step " << step;
    // Differences are looked for when the look claims just a part and the sizes match; at the
    // first step there is no earlier picture. The changes may cover more than what differs, but a
    // difference outside them would stay undrawn in the window.
    if (!shown.ChangedWhole() && before.size() == expected.size()) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (before[std::size_t(y) * width + x] != expected[std::size_t(y) * width + x]) {
            ASSERT_TRUE(Inside(x, y, shown.Changes()))
                << "step " << step << " at " << x << "," << y;
          }
        }
      }
    }
    const std::vector<PixelRect>& changes = shown.Changes();
    for (std::size_t i = 0; i < changes.size(); ++i) {
      // No two changes may share a pixel, though they may touch: with one ending at column 9 and
      // the next starting there, 9 < 9 is false and the pair passes.
      for (std::size_t j = i + 1; j < changes.size(); ++j) {
        const PixelRect &a = changes[i], &b = changes[j];
        ASSERT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                     b.y < a.y + a.height)
            << "step " << step << ": changes " << i << " and " << j << " overlap";
      }
    }
    before = expected;
  }
}

// One line of `size` pixels of distinct greys, to scale along one axis.
std::vector<std::uint32_t> Ramp(int size) {
  std::vector<std::uint32_t> line(std::size_t(size), 0);
  for (int i = 0; i < size; ++i) {
    // 97 is odd, so the greys run through all 256 values before they repeat, and neighbours lie
    // far apart: 0, 97, 194, 35. A mistaken neighbour or a wrong blend then shows clearly.
    const std::uint32_t v = std::uint32_t((i * 97) % 256);
    line[i] = 0xFF000000u | v << 16 | v << 8 | v;
  }
  return line;
}

// Both heights are 1, so just the horizontal scaling is at work. The last argument of Draw is the
// length of an output row in pixels.
std::vector<std::uint32_t> Scaled(const std::vector<std::uint32_t>& line, int shown) {
  SharpScaler scaler;
  scaler.SetSizes(int(line.size()), 1, shown, 1);
  std::vector<std::uint32_t> out(std::size_t(shown), 0);
  scaler.Draw(line.data(), {0, 0, shown, 1}, out.data(), shown);
  return out;
}

// Reads the lowest byte, which stands for the whole colour because Ramp gives all three components
// the same value.
int Grey(std::uint32_t pixel) {
  return int(pixel & 0xFF);
}

TEST(SharpScaling, WholeMultiplesRepeatEveryPixelAlike) {
  for (auto [source, shown] : {std::pair{320, 1600}, std::pair{320, 960}, std::pair{200, 800},
                               std::pair{400, 800}, std::pair{720, 720}, std::pair{200, 1200}}) {
    const std::vector<std::uint32_t> line = Ramp(source);
    const std::vector<std::uint32_t> out = Scaled(line, shown);
    // The sizes above divide evenly: from 320 to 1600 this is 5, and shown pixels 0 to 4 must
    // equal pixel 0 exactly, with no blending at the edges.
    const int times = shown / source;
    for (int i = 0; i < shown; ++i) {
      ASSERT_EQ(out[i], line[i / times]) << source << " to " << shown << " at " << i;
    }
  }
}

// Against the definition: a shown pixel's colour is the mean of the picture's colours
// under it, weighted by how much of it each covers.
TEST(SharpScaling, EachShownPixelIsTheMeanOfWhatItCovers) {
  for (int source : {200, 320, 400, 720}) {
    const std::vector<std::uint32_t> line = Ramp(source);
    for (int shown = source; shown <= 3 * source + 7; shown += 13) {
      const std::vector<std::uint32_t> out = Scaled(line, shown);
      int blended = 0;
      for (int i = 0; i < shown; ++i) {
        // The stretch of the picture under shown pixel i, in picture pixels. From 200 to 213,
        // pixel 1 covers 0.939 to 1.878: 0.061 of pixel 0 and 0.878 of pixel 1. With greys 0 and
        // 97 the mean is about 90.7.
        const double from = double(i) * source / shown, to = double(i + 1) * source / shown;
        double sum = 0;
        for (int s = int(from); s < source && s < to; ++s) {
          const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
          sum += covered * Grey(line[s]);
        }
        const double mean = sum / (to - from);
        ASSERT_NEAR(Grey(out[i]), mean, 1.5) << source << " to " << shown << " at " << i;
        // Compares the first and the last picture pixel under the shown one. A line has source - 1
        // inner borders, and each can fall inside one shown pixel at most, which gives the bound
        // below.
        if (std::floor(from) != std::ceil(to) - 1) ++blended;
      }
      // Blends only where two of the picture's pixels meet inside a shown pixel.
      EXPECT_LE(blended, source - 1) << source << " to " << shown;
      // At twice the size or more a picture pixel is at least two shown pixels wide, so wherever
      // it starts, one shown pixel lies wholly inside it and has its pure colour.
      if (shown >= 2 * source) {
        // Every pixel of the picture keeps at least one shown pixel of its own.
        for (int s = 0; s < source; ++s) {
          EXPECT_NE(std::find(out.begin(), out.end(), line[s]), out.end()) << s;
        }
      }
    }
  }
}

// A change to the picture shows only inside what the scaler says it touches, so the
// window can redraw just that.
TEST(SharpScaling, AChangeShowsOnlyInsideWhatItTouches) {
  // The sizes take in uneven enlargement, a whole multiple and shrinking, where one shown pixel
  // covers several of the picture's.
  std::mt19937 random(3);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  struct Size {
    int source_width, source_height, shown_width, shown_height;
  } sizes[] = {{720, 400, 1067, 800}, {320, 200, 1067, 800}, {320, 200, 1440, 1080},
               {720, 400, 533, 400},  {720, 400, 400, 300},  {320, 200, 1600, 1200}};
  for (const Size& size : sizes) {
    SharpScaler scaler;
    scaler.SetSizes(size.source_width, size.source_height, size.shown_width, size.shown_height);
    std::vector<std::uint32_t> picture(std::size_t(size.source_width) * size.source_height);
    for (std::uint32_t& p : picture) p = std::uint32_t(pick(1 << 24));
    const PixelRect all{0, 0, size.shown_width, size.shown_height};
    std::vector<std::uint32_t> before(std::size_t(size.shown_width) * size.shown_height);
    scaler.Draw(picture.data(), all, before.data(), size.shown_width);
    for (int round = 0; round < 5; ++round) {
      // The corner is held 20 columns and 10 lines from the far edges, the most a change can
      // measure, so it stays inside the picture.
      const PixelRect change{pick(size.source_width - 20), pick(size.source_height - 10),
                             1 + pick(20), 1 + pick(10)};
      for (int y = change.y; y < change.y + change.height; ++y) {
        for (int x = change.x; x < change.x + change.width; ++x) {
          // Flipping all the colour bits makes sure that each pixel of the change really differs
          // from what it was.
          picture[std::size_t(y) * size.source_width + x] ^= 0x00FFFFFFu;
        }
      }
      std::vector<std::uint32_t> after(before.size());
      scaler.Draw(picture.data(), all, after.data(), size.shown_width);
      const PixelRect touched = scaler.Touched(change);
      for (int y = 0; y < size.shown_height; ++y) {
        for (int x = 0; x < size.shown_width; ++x) {
          const std::size_t at = std::size_t(y) * size.shown_width + x;
          if (before[at] != after[at]) {
            ASSERT_TRUE(Inside(x, y, {touched})) << size.shown_width << "x" << size.shown_height;
          }
        }
      }
      // Drawing the touched part alone over the old picture gives the new one.
      scaler.Draw(picture.data(), touched, before.data(), size.shown_width);
      // The match also leaves before holding the new picture, which the next round needs as its
      // starting point.
      ASSERT_EQ(before, after);
    }
  }
}

// Lines that look alike where an area takes its colours are scaled once for all of
// them: whatever the area, the lines come out as each drawn on its own would.
TEST(SharpScaling, LinesAlikeWhereTheAreaLooksComeOutAsEachAlone) {
  std::mt19937 random(5);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  struct Size {
    int source_width, source_height, shown_width, shown_height;
  } sizes[] = {{720, 400, 1067, 800},
               {320, 200, 1067, 800},
               {320, 200, 500, 300},
               {720, 400, 800, 600},
               {720, 400, 400, 300}};
  for (const Size& size : sizes) {
    SharpScaler scaler;
    scaler.SetSizes(size.source_width, size.source_height, size.shown_width, size.shown_height);
    // Runs of lines alike but for one pixel somewhere: a ground with a few marks.
    std::vector<std::uint32_t> picture(std::size_t(size.source_width) * size.source_height,
                                       0xFF101080u);
    // About one line in three gets a mark. Unmarked lines are the same throughout, while a marked
    // one differs at a single column, which an area may or may not look at: lines can be alike for
    // one area and not for another.
    for (int y = 0; y < size.source_height; ++y) {
      if (pick(3) == 0)
        picture[std::size_t(y) * size.source_width + pick(size.source_width)] = 0xFFFFFFFFu;
    }
    for (int round = 0; round < 40; ++round) {
      const int x = pick(size.shown_width), y = pick(size.shown_height);
      // Starts anywhere in the window and is at least one pixel each way, without passing the far
      // edges: from x = 1066 of 1067 the width can just be 1.
      const PixelRect area{x, y, 1 + pick(size.shown_width - x), 1 + pick(size.shown_height - y)};
      std::vector<std::uint32_t> together(std::size_t(size.shown_width) * size.shown_height, 0);
      // Both start as zeros and are compared in full, so a pixel written outside the area by one
      // way and not the other is found too.
      std::vector<std::uint32_t> alone = together;
      scaler.Draw(picture.data(), area, together.data(), size.shown_width);
      for (int line = area.y; line < area.y + area.height; ++line) {
        // With one line to draw there is no other line to share the work with, which makes this
        // the measure for the drawing above.
        scaler.Draw(picture.data(), {area.x, line, area.width, 1}, alone.data(), size.shown_width);
      }
      ASSERT_EQ(together, alone) << size.shown_width << "x" << size.shown_height << " area "
                                 << area.x << "," << area.y << " " << area.width << "x"
                                 << area.height;
    }
  }
}

// The last argument is the second colour's weight out of 256, and each byte is rounded to the
// nearest: at 64, 255 * 192 / 256 = 191.25 gives BF and 255 * 64 / 256 = 63.75 gives 40. Equal
// colours come out unchanged, and at 255 a trace of the first remains.
TEST(SharpScaling, MixingWeighsEachByteAlike) {
  EXPECT_EQ(hosts::Mix(0x00000000u, 0xFFFFFFFFu, 128), 0x80808080u);
  EXPECT_EQ(hosts::Mix(0x10203040u, 0x10203040u, 77), 0x10203040u);
  EXPECT_EQ(hosts::Mix(0xFF00FF00u, 0x00FF00FFu, 64), 0xBF40BF40u);
  EXPECT_EQ(hosts::Mix(0x000000FFu, 0x00000000u, 255), 0x00000001u);
}

}  // namespace
