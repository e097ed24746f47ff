// The briefing screen holds its lines where and in the colours the game shows them.
#include <gtest/gtest.h>

#include <string>

#include "data/screens.h"

namespace {

// A row is 80 cells of two bytes, the character first and its attribute behind it. Row 18, column
// 9 is at 160 * 18 + 2 * 9 = 2898, with its attribute at 2899.
std::uint8_t Char(int r, int c) {
  return kesh::BriefingImage[160 * r + 2 * c];
}
std::uint8_t Attr(int r, int c) {
  return kesh::BriefingImage[160 * r + 2 * c + 1];
}

// Reads n characters along the row. Nothing stops it at column 79, so c + n must not exceed 80 or
// the result runs on into the next row.
std::string Text(int r, int c, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(Char(r, c + static_cast<int>(i)));
  return text;
}

TEST(BriefingImage, BadgeOnTheTopRow) {
  EXPECT_EQ(Text(0, 30, 16), "oO0 THE KESH 0Oo");
  // The -1 entries leave the attribute unchecked at columns 33 and 42, the spaces on either side
  // of the name. The space inside the name is checked.
  const int attrs[] = {0x07, 0x08, 0x07, -1,   0x0F, 0x0F, 0x0F, 0x0F,
                       0x0F, 0x0F, 0x0F, 0x0F, -1,   0x07, 0x08, 0x07};
  for (int i = 0; i < 16; ++i) {
    if (attrs[i] >= 0) {
      EXPECT_EQ(Attr(0, 30 + i), attrs[i]) << "column " << 30 + i;
    }
  }
}

TEST(BriefingImage, StoryControlsAndWarningStandAsWritten) {
  struct Line {
    int row, column;
    const char* text;
    int attribute;
  } lines[] = {
      {12, 0, "You are the captain of the starship KESH and it is your destiny to fight the", 0x02},
      {13, 0, "evil AV monster which wants to stop you from obtaining any viral knowledge!", 0x02},
      {14, 0, "The AVers want to strip your ability to think and remove your right to read", 0x02},
      {15, 0, "what you want!  If you can kill the AVer you will get a copy of the best virus",
       0x02},
      {16, 0, "in existance!!!", 0x02},
      {18, 9, "Space  = Shoot", 0x0E},
      {19, 9, "Keypad = Direction of movement", 0x0E},
      {20, 9, "Escape = Leave the game whether you win or lose", 0x0E},
      {22, 0, "You have to hit AVers twice and not only that they develop some new weaponry", 0x0C},
      {23, 0, "after the first shot.  They will do anything to stop you learning.", 0x0C},
  };
  for (const Line& line : lines) {
    const std::string text = line.text;
    EXPECT_EQ(Text(line.row, line.column, text.size()), text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A space shows no foreground colour, so its attribute is not compared.
      if (text[i] != ' ') {
        EXPECT_EQ(Attr(line.row, line.column + static_cast<int>(i)), line.attribute) << line.row;
      }
    }
    // The rest of the row must be blank, which catches text that is longer than expected but
    // begins correctly.
    for (int c = line.column + static_cast<int>(text.size()); c < 80; ++c)
      EXPECT_EQ(Char(line.row, c), ' ') << line.row;
  }
}

TEST(BriefingImage, TitleIsTwoLinesOfLineCharactersInTheirRowColours) {
  const std::string allowed = " _|/\\:";
  // One colour per row, used for both title lines: rows 1 and 6 take the first entry, rows 5 and
  // 10 the last.
  const int colours[] = {0x0F, 0x0F, 0x07, 0x07, 0x08};
  for (int r = 1; r <= 10; ++r) {
    // The two title lines differ in width: rows 1 to 5 may use columns 12 to 64, rows 6 to 10
    // columns 19 to 58. Outside these only spaces are accepted.
    const int first = r <= 5 ? 12 : 19, last = r <= 5 ? 64 : 58;
    for (int c = 0; c < 80; ++c) {
      const std::uint8_t ch = Char(r, c);
      EXPECT_NE(allowed.find(static_cast<char>(ch)), std::string::npos) << r << "," << c;
      if (c < first || c > last) {
        EXPECT_EQ(ch, ' ') << r << "," << c;
      } else if (ch != ' ') {
        EXPECT_EQ(Attr(r, c), colours[(r - 1) % 5]) << r << "," << c;
      }
    }
  }
}

TEST(BriefingImage, EveryOtherRowIsBlankAndNothingHasABackground) {
  // These are the rows that neither the badge, the title nor the text lines occupy.
  for (int r : {11, 17, 21, 24}) {
    for (int c = 0; c < 80; ++c) EXPECT_EQ(Char(r, c), ' ') << r << "," << c;
  }
  // Attributes are the odd bytes. Their high four bits hold the background and the blink or bright
  // bit, so zero there means plain black.
  for (int i = 1; i < kesh::ScreenImageBytes; i += 2)
    EXPECT_EQ(kesh::BriefingImage[i] & 0xF0, 0) << "byte " << i;
}

}  // namespace
