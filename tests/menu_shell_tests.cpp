// The menu: its first screen, the arrows with wrap-around, each category's own item,
// the incremental redraws, Enter on slots that cannot open, and Esc.
#include <gtest/gtest.h>

#include <cstring>

#include "data/screens.h"
#include "support/headless.h"

namespace {

using testing_support::RunScript;
using testing_support::Snapshot;

// Category k owns the 16 columns from 16 * (k - 1), and the inner 14 are checked: 1 to 14 for
// category 1, 65 to 78 for category 5. The chosen one must show 0x0B and the others their stored
// attribute, so a highlight left behind by an earlier choice fails too. BarBlock begins at row 22,
// hence the 160 bytes to reach row 23.
void ExpectCategoryHighlighted(const Snapshot& s, int category) {
  for (int k = 1; k <= 5; ++k) {
    for (int c = 16 * (k - 1) + 1; c <= 16 * (k - 1) + 14; ++c) {
      const std::uint8_t stored = kesh::BarBlock[160 + 2 * c + 1];
      EXPECT_EQ(s.Attr(23, c), k == category ? 0x0B : stored)
          << "category " << k << " column " << c;
    }
  }
}

// Checks the whole 16-column strip of a category against its stored block, the frame columns 0 and
// 79 included for categories 1 and 5. Row 15 shows item 1, so r - 14 is the item number. The
// chosen row keeps its characters and takes 0x18 + category in all 16 cells, for example 0x1A in
// category 2; the other six rows keep their stored attributes.
void ExpectItemHighlighted(const Snapshot& s, int category, int item) {
  for (int r = 15; r <= 21; ++r) {
    for (int c = 16 * (category - 1); c < 16 * category; ++c) {
      const std::uint8_t* block =
          kesh::ItemListBlock[category - 1] + 160 * (r - 15) + 2 * (c - 16 * (category - 1));
      EXPECT_EQ(s.Char(r, c), block[0]) << r << "," << c;
      EXPECT_EQ(s.Attr(r, c), r - 14 == item ? 0x18 + category : block[1]) << r << "," << c;
    }
  }
}

TEST(MenuShell, FirstScreenShowsCategoryOneItemOneAndNoCursor) {
  auto run = RunScript("snap:first esc");
  const Snapshot& s = run["first"];
  EXPECT_EQ(s.json["where"], "menu");
  EXPECT_EQ(s.json["mode"], 3);
  EXPECT_EQ(s.json["cursor_hidden"], true);
  ExpectCategoryHighlighted(s, 1);
  ExpectItemHighlighted(s, 1, 1);
  // The list of category 1 covers the left edge cells of rows 15 to 21.
  for (int r = 15; r <= 21; ++r) EXPECT_EQ(s.Char(r, 0), ' ');
  // Everything outside the item area and the bar is the stored image.
  EXPECT_EQ(std::memcmp(s.screen.data(), kesh::MenuImage, 2400), 0);
}

TEST(MenuShell, ArrowsWrapAround) {
  struct Case {
    const char* keys;
    int category;
    int item;
  } cases[] = {
      {"left", 5, 1},       {"right", 2, 1},
      {"up", 1, 7},         {"down", 1, 2},
      {"left right", 1, 1}, {"right right right right right", 1, 1},
      {"up down", 1, 1},    {"down down down down down down down", 1, 1},
      {"left up", 5, 7},    {"kp5 0x4B", 5, 1},  // keypad 4 gives Left's code
  };
  for (const Case& c : cases) {
    auto run = RunScript(std::string(c.keys) + " snap:after esc");
    const Snapshot& s = run["after"];
    EXPECT_EQ(s.json["menu"]["CurrentCategory"], c.category) << c.keys;
    // CurrentCategory counts from 1 while the CurrentItem array is indexed from 0.
    EXPECT_EQ(s.json["menu"]["CurrentItem"][c.category - 1], c.item) << c.keys;
    ExpectCategoryHighlighted(s, c.category);
    ExpectItemHighlighted(s, c.category, c.item);
  }
}

TEST(MenuShell, EachCategoryKeepsItsOwnItem) {
  // The keys reach item 3 of category 2, go to category 1, which is still on item 1, and come back
  // to find item 3 chosen.
  auto run = RunScript("right down down snap:c2i3 left snap:c1 right snap:back esc");
  EXPECT_EQ(run["c2i3"].json["menu"]["CurrentItem"], nlohmann::json({1, 3, 1, 1, 1}));
  ExpectItemHighlighted(run["c1"], 1, 1);
  ExpectItemHighlighted(run["back"], 2, 3);
  EXPECT_EQ(run["back"].json["menu"]["CurrentCategory"], 2);
}

TEST(MenuShell, CategoryFiveCoversTheRightEdgeUntilTheCategoryChanges) {
  auto run = RunScript("left snap:five left snap:four esc");
  // Row 18 is left out because the stored image has a blank at its right edge, so covered and
  // restored would look the same there; rows 15 and 16 are blank as well.
  for (int r : {17, 19, 20, 21}) {
    EXPECT_EQ(run["five"].Char(r, 79), ' ') << r;
    EXPECT_EQ(run["four"].Char(r, 79), kesh::MenuImage[160 * r + 158]) << r;
  }
  ExpectItemHighlighted(run["five"], 5, 1);
}

TEST(MenuShell, LeavingCategoryOneBringsTheLeftEdgeBack) {
  auto run = RunScript("right snap:two esc");
  // The stored left edge begins at row 17, so rows 15 and 16 could not show whether it came back.
  for (int r = 17; r <= 21; ++r) EXPECT_EQ(run["two"].Char(r, 0), kesh::MenuImage[160 * r]) << r;
}

TEST(MenuShell, BlankSlotHighlightIsSixteenBlanksOnBlue) {
  auto run = RunScript("right right down down snap:slot3 down snap:slot4 esc");
  for (const char* label : {"slot3", "slot4"}) {
    // The fifth character of the label is the slot number; slot 3 is on row 17 and slot 4 on row
    // 18.
    const int row = label[4] == '3' ? 17 : 18;
    for (int c = 32; c < 48; ++c) {
      EXPECT_EQ(run[label].Char(row, c), ' ');
      // 0x1B is the highlight 0x18 plus category 3, whose strip is columns 32 to 47.
      EXPECT_EQ(run[label].Attr(row, c), 0x1B);
    }
  }
}

// A category change rewrites rows 15 to 24 only; an item change one 16-column strip
// of rows 15 to 21.
TEST(MenuShell, RedrawsTouchOnlyWhatChanged) {
  auto run = RunScript("snap:a right snap:b down snap:c up snap:d esc");
  // The offsets count bytes of the screen, and 2400 is the first byte of row 15.
  for (int offset : testing_support::ChangedCells(run["a"], run["b"]))
    EXPECT_GE(offset, 2400) << offset;
  // Each letter names a snapshot: "bc" compares before and after Down, "cd" before and after Up.
  for (const char* pair : {"bc", "cd"}) {
    const std::string from(1, pair[0]), to(1, pair[1]);
    const auto changed = testing_support::ChangedCells(run[from], run[to]);
    // Without this check the loop below would pass on an empty list, when the key had changed
    // nothing.
    EXPECT_FALSE(changed.empty());
    for (int offset : changed) {
      const int row = offset / 160, column = (offset % 160) / 2;
      EXPECT_GE(row, 15);
      EXPECT_LE(row, 21);
      // Columns 16 to 31 are the strip of category 2, which the first Right selected.
      EXPECT_GE(column, 16);
      EXPECT_LT(column, 32);
    }
  }
}

TEST(MenuShell, EnterOnASlotThatCannotOpenRepaintsTheSameMenu) {
  struct Case {
    const char* name;
    const char* keys;
  } cases[] = {
      {"missing file", "right down"},
      {"blank slot 3", "right right down down"},
      {"blank slot 4", "right right down down down"},
  };
  for (const Case& c : cases) {
    auto run = RunScript(std::string(c.keys) + " snap:before enter snap:after esc");
    EXPECT_EQ(run["before"].screen, run["after"].screen) << c.name;
    EXPECT_EQ(run["before"].json["menu"], run["after"].json["menu"]) << c.name;
    EXPECT_EQ(run["after"].json["where"], "menu") << c.name;
  }
}

TEST(MenuShell, KeysThatAreNotMenuKeysChangeNothingOnScreen) {
  // The Right at the start moves off the opening state, so a key that put the menu back to its
  // first screen would show as a difference.
  auto run = RunScript("right snap:a f1 tab home pgup pgdn space a 5 backspace snap:b esc");
  EXPECT_EQ(run["a"].screen, run["b"].screen);
}

TEST(MenuShell, EscEndsWithAClearedScreenAndStatusZero) {
  // The scripts differ in what comes before Esc: nothing, one letter, the v i r u s sequence short
  // of its last letter, and a moved selection. None of them may change how Esc ends the program.
  for (const char* keys : {"esc", "v esc", "v i r u esc", "right down esc"}) {
    auto run = RunScript(keys);
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_EQ(run.error, "") << keys;
    // None of these scripts takes a snapshot called "final"; the run supplies it for the state
    // after the program has ended.
    const Snapshot& s = run["final"];
    EXPECT_EQ(s.json["where"], "exited") << keys;
    EXPECT_EQ(s.json["mode"], 3) << keys;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
        ASSERT_EQ(s.Char(r, c), ' ') << keys;
        ASSERT_EQ(s.Attr(r, c), 0x07) << keys;
      }
    }
  }
}

}  // namespace
