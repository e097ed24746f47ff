// The display: text memory drawn through the VGA font and the 16 text colours, and
// the mode 13h frame drawn through the DAC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "data/font.h"
#include "machine/display.h"
#include "machine/host.h"

namespace {

using machine::Picture;
using machine::TextColours;

// Draws the machine's text screen and its mode 13h frame into a Picture and checks the pixels
// against colours worked out here from the font, the attributes and the DAC. The tests write to
// the machine's global memory, call Render and read pixels back through At as Rgb values. Since
// that memory is shared, the Display fixture powers the machine on before each of its tests, and
// GraphicsDisplay then sets the graphics mode and a palette of its own. Render reuses one Picture,
// so a test that compares two pictures has to copy the first.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Lets a failed comparison print the colour. The casts to int matter, as a std::uint8_t would come
// out as a character.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

// Takes the row before the column. The offset uses the picture's own width, so it serves both
// sizes: y 1, x 2 at width 320 is byte 966. Nothing checks the range, so callers must stay inside
// the picture.
Rgb At(const Picture& picture, int y, int x) {
  const std::uint8_t* p = picture.rgb + 3 * (y * picture.width + x);
  return {p[0], p[1], p[2]};
}

Rgb Colour(const std::uint8_t (&c)[3]) {
  return {c[0], c[1], c[2]};
}

// A row is 80 cells of two bytes, the character at the even offset and its attribute after it: row
// 3, column 5 is bytes 490 and 491.
void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  machine::TextScreen[160 * row + 2 * column] = character;
  machine::TextScreen[160 * row + 2 * column + 1] = attribute;
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override { machine::PowerOn(); }

  // The reference points at the fixture's one picture, so the next call overwrites what an earlier
  // reference shows.
  const Picture& Render() {
    machine::RenderDisplay(*picture_);
    return *picture_;
  }

  // A text picture alone takes 720 * 400 * 3 = 864000 bytes, so it lives on the heap rather than
  // the stack.
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
};

TEST(SixBitToEightBit, ScalesEverySixBitValueToTheNearestEightBitValue) {
  for (int v = 0; v < 64; ++v) {
    // For example 1 gives 4.05, so 4, and 32 gives 129.52, so 130. Division by 63 never lands on a
    // half, so the nearest value is always a single one.
    EXPECT_EQ(machine::SixBitToEightBit(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63))
        << v;
  }
  EXPECT_EQ(machine::SixBitToEightBit(63), 255);
}

TEST(TextColours, AreTheVgaSixteenWithBrownAtSix) {
  // Bits 4, 2 and 1 switch red, green and blue on at 170, and bit 8 adds 85 to each: 12 is
  // (255,85,85). By that rule 6 would be (170,170,0), but its green is 85.
  for (int i = 0; i < 16; ++i) {
    const int bright = (i & 8) ? 85 : 0;
    const Rgb expected = {std::uint8_t(((i & 4) ? 170 : 0) + bright),
                          std::uint8_t(i == 6 ? 85 : ((i & 2) ? 170 : 0) + bright),
                          std::uint8_t(((i & 1) ? 170 : 0) + bright)};
    EXPECT_EQ(Colour(TextColours[i]), expected) << i;
  }
}

TEST_F(Display, TextColoursMatchTheDacThatTheBiosLoads) {
  const std::uint8_t* dac = machine::Dac();
  for (int i = 0; i < 16; ++i) {
    const Rgb from_dac = {machine::SixBitToEightBit(dac[3 * i]),
                          machine::SixBitToEightBit(dac[3 * i + 1]),
                          machine::SixBitToEightBit(dac[3 * i + 2])};
    EXPECT_EQ(Colour(TextColours[i]), from_dac) << i;
  }
}

// Given every code in a cell of its own, in colours that vary from cell to cell,
// when the screen is drawn, then each cell shows its glyph in its colours, with the
// ninth column filled from the eighth only for C0h-DFh.
TEST_F(Display, TextCellsShowTheirGlyphsInTheirColours) {
  for (int code = 0; code < 256; ++code) {
    // 37 is odd, so the 256 codes get 256 different attributes. The checking loop below repeats
    // this formula, and the two must change together.
    const std::uint8_t attribute = static_cast<std::uint8_t>(code * 37 + 0x1E);
    PutCell(code / 80, code % 80, static_cast<std::uint8_t>(code), attribute);
  }
  const Picture& picture = Render();
  // 80 cells of 9 pixels by 25 rows of 16. These are assertions because the pixel positions below
  // rely on the size.
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 400);
  for (int code = 0; code < 256; ++code) {
    const std::uint8_t attribute = static_cast<std::uint8_t>(code * 37 + 0x1E);
    const Rgb fg = Colour(TextColours[attribute & 15]), bg = Colour(TextColours[attribute >> 4]);
    const bool line_graphics = code >= 0xC0 && code <= 0xDF;
    const int top = 16 * (code / 80), left = 9 * (code % 80);
    for (int y = 0; y < 16; ++y) {
      const std::uint8_t bits = kesh::data::VgaFont[code][y];
      for (int x = 0; x < 9; ++x) {
        // Bit 7 is the leftmost pixel. The ninth column, x = 8, repeats bit 0 for C0h-DFh and is
        // background for other codes.
        const bool lit = x < 8 ? (bits & (0x80 >> x)) : (line_graphics && (bits & 1));
        ASSERT_EQ(At(picture, top + y, left + x), lit ? fg : bg)
            << std::hex << "code " << code << std::dec << " y " << y << " x " << x;
      }
    }
  }
}

TEST_F(Display, NinthColumnJoinsLineGraphicsOnly) {
  struct Case {
    std::uint8_t character;
    int row;  // a pixel row to look at
    bool ninth_lit;
  } cases[] = {
      {0xC4, 7, true},   // ─ joins the next cell
      {0xCD, 6, true},   // ═
      {0xDB, 0, true},   // █
      {0xDC, 15, true},  // ▄
      {0xDF, 0, true},   // ▀
      {0xB0, 0, false},  // the shades light their eighth column, but lie outside C0h-DFh
      {0xB1, 0, false}, {0xB2, 0, false},
      {0xDD, 8, false},  // ▌ is line graphics, but its eighth column is dark
      {0xDE, 8, true},   // ▐
  };
  for (const Case& c : cases) {
    machine::SetVideoMode(machine::TextMode);
    PutCell(0, 0, c.character, 0x0F);
    const Picture& picture = Render();
    // With the character in cell 0, x = 8 is its ninth column and x = 9 the first column of the
    // next cell.
    EXPECT_EQ(At(picture, c.row, 8), (c.ninth_lit ? Rgb{255, 255, 255} : Rgb{0, 0, 0}))
        << std::hex << int(c.character);
    // The next cell starts dark, whatever its neighbour does.
    EXPECT_EQ(At(picture, c.row, 9), (Rgb{0, 0, 0}));
  }
}

// Blink is off: bit 7 of the attribute picks the bright half of the colours for
// the background rather than making the character blink.
TEST_F(Display, EveryAttributeGivesItsForegroundAndBackground) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    // DCh is the lower half block: its top pixel row is background and its bottom row foreground,
    // so one cell shows both colours.
    PutCell(attribute / 80, attribute % 80, 0xDC, static_cast<std::uint8_t>(attribute));
  }
  const Picture& picture = Render();
  for (int attribute = 0; attribute < 256; ++attribute) {
    const int top = 16 * (attribute / 80), left = 9 * (attribute % 80);
    EXPECT_EQ(At(picture, top, left), Colour(TextColours[attribute >> 4])) << attribute;
    EXPECT_EQ(At(picture, top + 15, left), Colour(TextColours[attribute & 15])) << attribute;
  }
  // Literal colours, so these two do not lean on the TextColours table. F0h is cell 240, at row 3,
  // column 0, and 80h is cell 128, at row 1, column 48.
  EXPECT_EQ(At(Render(), 16 * (0xF0 / 80), 9 * (0xF0 % 80)), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(Render(), 16 * (0x80 / 80), 9 * (0x80 % 80)), (Rgb{85, 85, 85}));
}

TEST_F(Display, PowerOnScreenIsBlack) {
  const Picture& picture = Render();
  for (int i = 0; i < 720 * 400 * 3; ++i) ASSERT_EQ(picture.rgb[i], 0) << i;
}

TEST_F(Display, ModesOtherThan13hShowText) {
  for (std::uint8_t mode : {0x03, 0x01, 0x12}) {
    machine::SetVideoMode(mode);
    // The last cell, filled to its ninth column, so pixel (399, 719) is lit only if the whole 80
    // by 25 text screen is drawn.
    PutCell(24, 79, 0xDB, 0x0C);
    const Picture& picture = Render();
    EXPECT_EQ(picture.width, 720) << int(mode);
    EXPECT_EQ(At(picture, 399, 719), (Rgb{255, 85, 85})) << int(mode);
  }
}

// A kept picture scanned again in some rows is the whole scan-out there and what it
// was elsewhere.
TEST_F(Display, RowsScannedAgainMatchAWholeScanAndLeaveTheRest) {
  for (int column = 0; column < 80; ++column) PutCell(3, column, 'a' + column % 26, 0x1E);
  // Copied, as the next Render draws over the same picture.
  const auto before = std::make_unique<Picture>(Render());
  PutCell(3, 5, 0xC4, 0x4F);
  PutCell(20, 7, 'Z', 0x70);
  const auto after = std::make_unique<Picture>(Render());
  auto kept = std::make_unique<Picture>(*before);
  // The second number is one past the last row, so 3, 4 scans row 3 alone.
  machine::RenderTextRows(machine::TextScreen, *kept, 3, 4);
  const std::size_t line = 720 * 3;
  for (int y = 0; y < 400; ++y) {
    const Picture& expected = y / 16 == 3 ? *after : *before;
    ASSERT_EQ(std::memcmp(kept->rgb + line * y, expected.rgb + line * y, line), 0) << "line " << y;
  }
  machine::RenderTextRows(machine::TextScreen, *kept, 20, 99);  // rows past the last are none
  EXPECT_EQ(std::memcmp(kept->rgb, after->rgb, sizeof after->rgb), 0);
}

class GraphicsDisplay : public Display {
 protected:
  // The palette goes in last, so neither the power-on nor the change of mode can replace it.
  void SetUp() override {
    Display::SetUp();
    machine::SetVideoMode(machine::GraphicsMode);
    for (int entry = 0; entry < 256; ++entry) {
      // Red holds the low six bits of the entry and blue the high six, inverted, so no two entries
      // share a colour. Entries 1 and 65 both have red 1, but blue 63 and 47.
      palette_[3 * entry] = static_cast<std::uint8_t>(entry & 63);
      palette_[3 * entry + 1] = static_cast<std::uint8_t>((entry * 7 + 5) & 63);
      palette_[3 * entry + 2] = static_cast<std::uint8_t>(63 - (entry >> 2));
    }
    machine::LoadPalette(palette_);
  }

  Rgb Entry(int entry) const {
    return {machine::SixBitToEightBit(palette_[3 * entry]),
            machine::SixBitToEightBit(palette_[3 * entry + 1]),
            machine::SixBitToEightBit(palette_[3 * entry + 2])};
  }

  std::uint8_t palette_[768];
};

TEST_F(GraphicsDisplay, EveryPixelShowsItsDacEntry) {
  // Adding the row number shifts the pattern from row to row, so a picture drawn from the wrong
  // row would show.
  for (int i = 0; i < 64000; ++i)
    machine::GraphicsFrame[i] = static_cast<std::uint8_t>(i * 13 + i / 320);
  const Picture& picture = Render();
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(At(picture, y, x), Entry(machine::GraphicsFrame[320 * y + x])) << y << "," << x;
    }
  }
}

TEST_F(GraphicsDisplay, FrameSpaceFrom64000OnNeverShows) {
  // The picture uses the first 320 * 200 bytes of the 65536. The other 1536 get two different
  // fills, and the pictures must be equal.
  std::memset(machine::GraphicsFrame + 64000, 0xFF, 65536 - 64000);
  auto with_tail = std::make_unique<Picture>(Render());
  std::memset(machine::GraphicsFrame + 64000, 0x00, 65536 - 64000);
  const Picture& without_tail = Render();
  EXPECT_EQ(std::memcmp(with_tail.get(), &without_tail, sizeof(Picture)), 0);
  // Pixel (199, 319) is byte 63999, the last one before the filled part.
  EXPECT_EQ(At(without_tail, 199, 319), Entry(0));
}

TEST_F(GraphicsDisplay, NothingOfAnEarlierTextPictureStaysBehind) {
  machine::SetVideoMode(machine::TextMode);
  // Full blocks in white set the text picture's bytes to 255, so any left over would be seen.
  for (int cell = 0; cell < 2000; ++cell) PutCell(cell / 80, cell % 80, 0xDB, 0x0F);
  Render();
  machine::SetVideoMode(machine::GraphicsMode);
  const Picture& picture = Render();
  // The graphics picture takes the first 192000 bytes of the buffer. The rest must be zeroed, or
  // comparing whole Pictures byte by byte would depend on what was drawn before.
  for (std::size_t i = 320 * 200 * 3; i < sizeof picture.rgb; ++i)
    ASSERT_EQ(picture.rgb[i], 0) << i;
}

}  // namespace
