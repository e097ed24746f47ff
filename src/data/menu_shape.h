// The menu's shape as its stored screens draw it: five categories of seven item
// slots, one 16-column strip each, and the two slots that the menu leaves blank.
#pragma once

#include "data/text_screen.h"

namespace kesh {

constexpr int CategoryCount = 5;
constexpr int ItemsPerCategory = 7;

// Category c (from 1) owns columns StripColumns * (c - 1) onwards on both the item
// rows and the category bar; its name is the 14 cells after the strip's first.
constexpr int StripColumns = 16;
constexpr int CategoryNameCells = 14;
constexpr int ItemAreaTopRow = 15;  // item 1; item i is on row 14 + i
constexpr int CategoryRow = 23;

// Category 3 keeps items 3 and 4 blank: they can be selected but never opened.
constexpr int BlankCategory = 3;
constexpr int FirstBlankItem = 3, LastBlankItem = 4;

constexpr bool IsBlankSlot(int category, int item) {
  return category == BlankCategory && item >= FirstBlankItem && item <= LastBlankItem;
}

}  // namespace kesh
