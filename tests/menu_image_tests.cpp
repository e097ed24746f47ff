// The stored menu screens hold the cells that the menu, the pager and the reward
// view rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/screens.h"

namespace {

// A row takes 160 bytes, 80 cells of a character byte followed by its attribute byte, so row 23,
// column 3 has its character at 160 * 23 + 6 = 3686 and its attribute at 3687. Nothing checks the
// range: callers must keep r within 0 to 24 and c within 0 to 79.
std::uint8_t Char(int r, int c) {
  return kesh::MenuImage[160 * r + 2 * c];
}
std::uint8_t Attr(int r, int c) {
  return kesh::MenuImage[160 * r + 2 * c + 1];
}

TEST(MenuImage, CornersAndJunctionsAreWhereTheFrameNeedsThem) {
  struct Case {
    int row, column;
    std::uint8_t character;
  } cases[] = {
      {0, 0, 0xDA},  {0, 79, 0xBF},  {22, 0, 0xC3}, {22, 79, 0xB4},
      {23, 0, 0x7C}, {23, 79, 0xB3}, {24, 0, 0xC0}, {24, 79, 0xD9},
  };
  // The two ends of row 23 differ: column 0 holds the ASCII bar 0x7C, column 79 the line character
  // 0xB3.
  for (const Case& c : cases) {
    EXPECT_EQ(Char(c.row, c.column), c.character) << "row " << c.row << " column " << c.column;
  }
}

TEST(MenuImage, HorizontalLinesAreWornRunsOfLineCharacters) {
  // The hyphen is a member of the set, not a range. It also ends the hex escape before it, as the
  // blank does after \xF9; a hex digit in either place would be read into the escape.
  const std::string allowed = "\xC4\xCD\xFA-\xF9 ";
  for (int row : {0, 22, 24}) {
    // Columns 0 and 79 are left out because they hold corners and junctions, which are not in the
    // allowed set.
    for (int c = 1; c < 79; ++c) {
      EXPECT_NE(allowed.find(static_cast<char>(Char(row, c))), std::string::npos)
          << row << "," << c;
    }
  }
}

TEST(MenuImage, DividerAndBottomEdgeSplitTheirColours) {
  for (int c = 0; c < 80; ++c) {
    // The colour changes at different columns: row 22 turns from 0x01 to 0x09 at column 44, row 24
    // at column 40.
    EXPECT_EQ(Attr(22, c), c <= 43 ? 0x01 : 0x09) << "row 22 column " << c;
    EXPECT_EQ(Attr(24, c), c <= 39 ? 0x01 : 0x09) << "row 24 column " << c;
  }
}

TEST(MenuImage, CategoryBarHoldsTheFiveNamesInCyan) {
  struct Name {
    const char* text;
    int first;
  } names[] = {{"Editorial", 3}, {"Articles", 20}, {"Misc", 36}, {"Viruses", 53}, {"Scripts", 68}};
  std::uint8_t expected_attr[80] = {};
  std::string expected_text(80, ' ');
  // The expected row is built in layers and later ones overwrite earlier ones: white everywhere,
  // then 0x01 in columns 1 and 2, then cyan for the tail and the names.
  for (int c = 1; c <= 78; ++c) expected_attr[c] = 0x0F;
  expected_attr[1] = expected_attr[2] = 0x01;
  // "Scripts" covers columns 68 to 74, so these four cyan blanks carry its colour on to the frame.
  for (int c = 75; c <= 78; ++c) expected_attr[c] = 0x03;
  for (const Name& n : names) {
    for (std::size_t i = 0; i < std::strlen(n.text); ++i) {
      expected_text[n.first + i] = n.text[i];
      expected_attr[n.first + i] = 0x03;
    }
  }
  // Columns 0 and 79 belong to the frame, so their entries in the expected arrays are not
  // compared.
  for (int c = 1; c <= 78; ++c) {
    EXPECT_EQ(Char(23, c), static_cast<std::uint8_t>(expected_text[c])) << "column " << c;
    EXPECT_EQ(Attr(23, c), expected_attr[c]) << "column " << c;
  }
}

TEST(MenuImage, TitleLineShowsTheIssueAndOneLogoCell) {
  const char* title = "KESH Magazine #2";
  // The title has 16 characters and covers columns 31 to 46.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Char(14, 31 + i), static_cast<std::uint8_t>(title[i]));
    EXPECT_EQ(Attr(14, 31 + i), 0x0F);
  }
  EXPECT_EQ(Char(14, 13), 0xDF);
  EXPECT_EQ(Attr(14, 13), 0x04);
  EXPECT_EQ(Char(14, 0), ' ');
  EXPECT_EQ(Char(14, 79), ' ');
}

TEST(MenuImage, ItemAreaIsBlankWhiteWithEdgesOnlyWhereTheFrameHasThem) {
  for (int r = 15; r <= 21; ++r) {
    for (int c = 1; c <= 78; ++c) {
      EXPECT_EQ(Char(r, c), ' ') << r << "," << c;
      EXPECT_EQ(Attr(r, c), 0x0F) << r << "," << c;
    }
    // Rows 15 and 16 have no edge on either side, and row 18 has just the left one.
    const bool left_edge = r >= 17;
    const bool right_edge = r == 17 || r >= 19;
    // Comparing two truth values checks both directions: a missing edge fails, and so does an edge
    // in a row that should be blank.
    EXPECT_EQ(Char(r, 0) != ' ', left_edge) << "row " << r;
    EXPECT_EQ(Char(r, 79) != ' ', right_edge) << "row " << r;
    // A column that is no edge cell is a blank of the item area, white on black.
    if (!left_edge) {
      EXPECT_EQ(Attr(r, 0), 0x0F) << "row " << r;
    }
    if (!right_edge) {
      EXPECT_EQ(Attr(r, 79), 0x0F) << "row " << r;
    }
  }
}

TEST(MenuImage, SideEdgesHaveTheirBlankRows) {
  const std::string edge = "\xB3|\xFA\xF9";
  for (int r = 1; r <= 13; ++r) {
    const bool left_blank = r == 12;
    const bool right_blank = r == 4 || r == 5;
    EXPECT_EQ(Char(r, 0) == ' ', left_blank) << "row " << r;
    EXPECT_EQ(Char(r, 79) == ' ', right_blank) << "row " << r;
    if (!left_blank) {
      EXPECT_NE(edge.find(static_cast<char>(Char(r, 0))), std::string::npos) << r;
    }
    if (!right_blank) {
      EXPECT_NE(edge.find(static_cast<char>(Char(r, 79))), std::string::npos) << r;
    }
  }
}

// The pager finds its right border by attribute: no frame cell it copies may look
// like a text cell.
TEST(MenuImage, NoFrameCellThatThePagerCopiesHasTheTextAttribute) {
  for (int r = 1; r <= 21; ++r) {
    EXPECT_NE(Attr(r, 0), 0x03) << "row " << r;
    EXPECT_NE(Attr(r, 79), 0x03) << "row " << r;
  }
  EXPECT_NE(Attr(23, 0), 0x03);
  EXPECT_NE(Attr(23, 79), 0x03);
  // The divider is checked over its full width because the pager shows all of row 22 from this
  // image, not just its two ends.
  for (int c = 0; c < 80; ++c) EXPECT_NE(Attr(22, c), 0x03) << "row 22 column " << c;
}

TEST(MenuImage, NoCellBlinks) {
  // Starting at 1 with a step of 2 visits the attribute bytes alone. Bit 7 of an attribute is the
  // blink bit of text mode.
  for (int i = 1; i < kesh::ScreenImageBytes; i += 2)
    EXPECT_EQ(kesh::MenuImage[i] & 0x80, 0) << "byte " << i;
}

TEST(MenuImage, LogoUsesShadesBlocksAndTheLogoColours) {
  const std::string glyphs = " \xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF";
  const std::string colours = "\x04\x0C\x08\x07\x0F\x0E\x48\x4C\x77\x78\x7C\x7E";
  for (int r = 1; r <= 13; ++r) {
    for (int c = 5; c <= 74; ++c) {
      EXPECT_NE(glyphs.find(static_cast<char>(Char(r, c))), std::string::npos) << r << "," << c;
      // Blank cells may have other attributes, so the colour list applies to drawn glyphs alone.
      if (Char(r, c) != ' ') {
        EXPECT_NE(colours.find(static_cast<char>(Attr(r, c))), std::string::npos) << r << "," << c;
      }
    }
  }
}

TEST(BarBlock, IsRows22To24OfTheMenuImage) {
  // Row 22 starts at 160 * 22 = 3520, and three rows take 480 bytes.
  EXPECT_EQ(std::memcmp(kesh::BarBlock, kesh::MenuImage + 3520, 480), 0);
}

TEST(ItemListBlock, RowsAreTitlesInTheCategoryColourAfterOneBlank) {
  for (int k = 1; k <= 5; ++k) {
    for (int r = 0; r < 7; ++r) {
      // A block keeps the 160-byte row step of the screen although a list is just 16 cells wide,
      // so slot r + 1 starts at 160 * r.
      const std::uint8_t* row = kesh::ItemListBlock[k - 1] + 160 * r;
      // r counts from 0, so these are slots 3 and 4 of category 3.
      const bool blank_slot = k == 3 && (r == 2 || r == 3);
      EXPECT_EQ(row[0], ' ') << k << "." << r + 1;
      EXPECT_EQ(row[2] != ' ', !blank_slot) << k << "." << r + 1;
      for (int cell = 0; cell < 16; ++cell) {
        const std::uint8_t ch = row[2 * cell], attr = row[2 * cell + 1];
        EXPECT_EQ(attr & 0xF0, 0) << "black background at " << k << "." << r + 1;
        if (ch != ' ') {
          // The category number itself is the colour: titles of category 2 have attribute 0x02.
          // The highlight test in the menu shell builds on this by adding the number to 0x18.
          EXPECT_EQ(attr, k) << "title colour at " << k << "." << r + 1 << " cell " << cell;
        }
      }
    }
  }
}

}  // namespace
