// The character set: which Unicode character each code shows, and the 8x16 glyphs
// the display draws it with.
#include <gtest/gtest.h>
#include <iconv.h>

#include <bitset>
#include <cstring>
#include <set>
#include <vector>

#include "data/cp437.h"
#include "data/font.h"

namespace {

// What glibc's converter makes of all 256 bytes read as code page 437, one UTF-32
// character each.
std::vector<char32_t> IconvCp437() {
  iconv_t converter = iconv_open("UTF-32LE", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  char in[256];
  for (int i = 0; i < 256; ++i) in[i] = static_cast<char>(i);
  std::uint8_t out[256 * 4] = {};
  char* in_at = in;
  char* out_at = reinterpret_cast<char*>(out);
  std::size_t in_left = sizeof in, out_left = sizeof out;
  const std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || in_left != 0 || out_left != 0) return {};
  std::vector<char32_t> chars(256);
  for (int i = 0; i < 256; ++i) {
    chars[i] = out[4 * i] | out[4 * i + 1] << 8 | out[4 * i + 2] << 16 |
               static_cast<char32_t>(out[4 * i + 3]) << 24;
  }
  return chars;
}

// The pictures a PC shows for the control codes, which converters pass through as
// controls.
constexpr char32_t ControlPictures[33] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x2302,  // 7Fh
};

int LitPixels(int code) {
  int lit = 0;
  for (int row = 0; row < 16; ++row) lit += std::bitset<8>(kesh::data::VgaFont[code][row]).count();
  return lit;
}

bool Blank(int code) {
  return LitPixels(code) == 0;
}

TEST(CharacterSet, EveryCodeShowsItsCodePage437Character) {
  const std::vector<char32_t> reference = IconvCp437();
  ASSERT_EQ(reference.size(), 256u) << "glibc cannot convert from CP437";
  for (int code = 0; code < 256; ++code) {
    const bool control = code < 0x20 || code == 0x7F;
    const char32_t expected =
        !control ? reference[code] : ControlPictures[code == 0x7F ? 32 : code];
    EXPECT_EQ(kesh::data::Cp437ToUnicode[code], expected) << std::hex << "code " << code;
  }
}

TEST(VgaFont, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Blank(code), code == 0x00 || code == 0x20 || code == 0xFF) << std::hex << code;
  }
}

// A font that draws one character for another (double box lines as single ones,
// triangles as arrows) gives two codes the same glyph.
TEST(VgaFont, EveryVisibleCodeHasAGlyphOfItsOwn) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int code = 0; code < 256; ++code) {
    if (Blank(code)) continue;
    const std::uint8_t* glyph = kesh::data::VgaFont[code];
    EXPECT_TRUE(seen.insert(std::vector<std::uint8_t>(glyph, glyph + 16)).second)
        << std::hex << "code " << code << " repeats another code's glyph";
  }
}

TEST(VgaFont, BlockElementsFillTheirPartOfTheCell) {
  struct Case {
    int code;
    int first_row, last_row;  // lit rows
    std::uint8_t bits;        // in each of them
  } cases[] = {
      {0xDB, 0, 15, 0xFF},  // full block
      {0xDC, 8, 15, 0xFF},  // lower half
      {0xDF, 0, 6, 0xFF},   // upper half: this font leaves row 7 to neither half
      {0xDD, 0, 15, 0xF0},  // left half
      {0xDE, 0, 15, 0x0F},  // right half
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 16; ++row) {
      const bool lit = row >= c.first_row && row <= c.last_row;
      EXPECT_EQ(kesh::data::VgaFont[c.code][row], lit ? c.bits : 0)
          << std::hex << "code " << c.code << std::dec << " row " << row;
    }
  }
}

TEST(VgaFont, ShadesGrowDenserFromB0ToB2) {
  const int light = LitPixels(0xB0), medium = LitPixels(0xB1), dark = LitPixels(0xB2);
  EXPECT_LT(0, light);
  EXPECT_LT(light, medium);
  EXPECT_LT(medium, dark);
  EXPECT_LT(dark, 8 * 16);
  // Each shade covers the whole cell: no row is empty.
  for (int code : {0xB0, 0xB1, 0xB2}) {
    for (int row = 0; row < 16; ++row) EXPECT_NE(kesh::data::VgaFont[code][row], 0) << code;
  }
}

TEST(VgaFont, BoxLinesMeetTheCellEdges) {
  // Single lines sit in columns 3-4, double lines in 2-3 and 5-6; a line that
  // leaves the cell touches the edge it leaves by.
  struct Case {
    int code;
    bool up, down, left, right;
  } cases[] = {
      {0xB3, true, true, false, false}, {0xC4, false, false, true, true},
      {0xDA, false, true, false, true}, {0xD9, true, false, true, false},
      {0xBA, true, true, false, false}, {0xCD, false, false, true, true},
      {0xC9, false, true, false, true}, {0xBC, true, false, true, false},
      {0xC5, true, true, true, true},   {0xCE, true, true, true, true},
  };
  for (const Case& c : cases) {
    const std::uint8_t* glyph = kesh::data::VgaFont[c.code];
    bool left = false, right = false;
    for (int row = 0; row < 16; ++row) {
      left = left || (glyph[row] & 0x80);
      right = right || (glyph[row] & 0x01);
    }
    EXPECT_EQ(glyph[0] != 0, c.up) << std::hex << c.code;
    EXPECT_EQ(glyph[15] != 0, c.down) << std::hex << c.code;
    EXPECT_EQ(left, c.left) << std::hex << c.code;
    EXPECT_EQ(right, c.right) << std::hex << c.code;
  }
  // Double lines are two strokes: the vertical double line has two runs of lit
  // pixels per row, the single one a single run.
  auto runs = [](std::uint8_t bits) {
    int n = 0;
    for (int x = 0; x < 8; ++x) n += (bits & (0x80 >> x)) && (x == 0 || !(bits & (0x100 >> x)));
    return n;
  };
  EXPECT_EQ(runs(kesh::data::VgaFont[0xB3][8]), 1);
  EXPECT_EQ(runs(kesh::data::VgaFont[0xBA][8]), 2);
}

}  // namespace
