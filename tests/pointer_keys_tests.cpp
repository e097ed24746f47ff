// The mouse as keys: a click reaches a category or an item by the arrow keys from the
// current selection and opens an item with Enter; the wheel moves the highlight or
// scrolls three lines a notch; the other buttons leave the pager; a click at the
// briefing starts the game, and in play nothing happens. Each made-up key sequence is replayed
// headless, so the program itself says where it leads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/menu_shape.h"
#include "hosts/common/key_names.h"
#include "hosts/common/pointer.h"
#include "support/articles.h"
#include "support/headless.h"

namespace {

using hosts::Button;
using hosts::ClickKeys;
using hosts::KeyTaps;
using hosts::WheelKeys;
using testing_support::RunScript;

// The scan codes of a PC keyboard, written down from its set-1 table.
constexpr std::uint8_t Esc = 0x01, Enter = 0x1C, Up = 0x48, Down = 0x50, Left = 0x4B, Right = 0x4D;

view::ReaderView MenuAt(int category, int item) {
  view::ReaderView reader{};
  reader.screen = view::Screen::Menu;
  reader.menu.category = static_cast<std::uint8_t>(category);
  for (auto& i : reader.menu.item) i = 1;
  reader.menu.item[category - 1] = static_cast<std::uint8_t>(item);
  return reader;
}

view::ReaderView On(view::Screen screen) {
  view::ReaderView reader = MenuAt(1, 1);
  reader.screen = screen;
  reader.pager.paging = screen == view::Screen::Pager || screen == view::Screen::Reward;
  return reader;
}

// The keys of a fresh program that select this category and item.
std::string KeysToReach(int category, int item) {
  std::string keys;
  for (int c = 1; c < category; ++c) keys += "right ";
  for (int i = 1; i < item; ++i) keys += "down ";
  return keys;
}

std::string Tokens(const KeyTaps& keys) {
  std::string script;
  for (int i = 0; i < keys.count; ++i)
    script += hosts::KeyToken(keys.taps[i].make_code, keys.taps[i].character) + " ";
  return script;
}

int Count(const KeyTaps& keys, std::uint8_t make_code) {
  int n = 0;
  for (int i = 0; i < keys.count; ++i) n += keys.taps[i].make_code == make_code;
  return n;
}

// Presses of one key that a list of `size` entries needs, going the shorter way.
int ShortestWay(int from, int to, int size) {
  const int d = std::abs(to - from);
  return d < size - d ? d : size - d;
}

class PointerKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every item slot has a file, so an open shows the pager unless the slot is blank.
    for (int c = 1; c <= kesh::CategoryCount; ++c) {
      for (int i = 1; i <= kesh::ItemsPerCategory; ++i) {
        dir_.Write("article." + std::to_string(c) + "_" + std::to_string(i),
                   testing_support::NumberedLines(30));
      }
    }
    options_.directory = dir_.path();
  }
  testing_support::TempDir dir_;
  testing_support::RunOptions options_;
};

TEST_F(PointerKeys, AClickOnAnItemSelectsAndOpensItTheShortWayRound) {
  const int starts[][2] = {{1, 1}, {3, 5}, {5, 7}};
  for (const auto& start : starts) {
    for (int item = 1; item <= kesh::ItemsPerCategory; ++item) {
      const KeyTaps keys = ClickKeys(MenuAt(start[0], start[1]), kesh::ItemAreaTopRow + item - 1,
                                     kesh::StripColumns * (start[0] - 1) + 5, Button::Left);
      const std::string what = "from " + std::to_string(start[0]) + "." + std::to_string(start[1]) +
                               " to item " + std::to_string(item);
      ASSERT_GT(keys.count, 0) << what;
      EXPECT_EQ(keys.taps[keys.count - 1].make_code, Enter) << what;
      EXPECT_EQ(keys.count - 1, ShortestWay(start[1], item, kesh::ItemsPerCategory)) << what;

      auto run = RunScript(KeysToReach(start[0], start[1]) + Tokens(keys) + "snap:after", options_);
      const auto& json = run["after"].json;
      EXPECT_EQ(json["menu"]["CurrentCategory"], start[0]) << what;
      EXPECT_EQ(json["menu"]["CurrentItem"][start[0] - 1], item) << what;
      // A blank slot is selected, and opening it fails as Enter does.
      EXPECT_EQ(json["where"], kesh::IsBlankSlot(start[0], item) ? "menu" : "pager") << what;
    }
  }
}

TEST_F(PointerKeys, AClickOnACategoryNameSelectsItWithoutOpeningAnything) {
  const int starts[][2] = {{1, 1}, {2, 4}, {5, 3}};
  for (const auto& start : starts) {
    for (int column = 0; column < kesh::ScreenColumns; ++column) {
      const int category = column / kesh::StripColumns + 1;
      const KeyTaps keys =
          ClickKeys(MenuAt(start[0], start[1]), kesh::CategoryRow, column, Button::Left);
      EXPECT_EQ(Count(keys, Left) + Count(keys, Right), keys.count) << column;
      EXPECT_EQ(keys.count, ShortestWay(start[0], category, kesh::CategoryCount)) << column;
      if (column % kesh::StripColumns != 7) continue;  // one replay a category is enough
      auto run = RunScript(KeysToReach(start[0], start[1]) + Tokens(keys) + "snap:after", options_);
      EXPECT_EQ(run["after"].json["where"], "menu");
      EXPECT_EQ(run["after"].json["menu"]["CurrentCategory"], category) << column;
      EXPECT_EQ(run["after"].json["menu"]["CurrentItem"][start[0] - 1], start[1]);
    }
  }
}

TEST(PointerKeysAlone, ClicksThatHitNothingMakeNoKeys) {
  struct Case {
    const char* what;
    view::ReaderView reader;
    int row, column;
    Button button;
  };
  const Case cases[] = {
      {"another category's strip", MenuAt(2, 1), 16, 40, Button::Left},
      {"the logo", MenuAt(1, 1), 5, 30, Button::Left},
      {"the row under the items", MenuAt(1, 1), 22, 3, Button::Left},
      {"off the screen", MenuAt(1, 1), 25, 3, Button::Left},
      {"left of the screen", MenuAt(1, 1), 15, -1, Button::Left},
      {"the right button at the menu", MenuAt(1, 1), 15, 3, Button::Right},
      {"an item's place while the pager is shown", On(view::Screen::Pager), 15, 3, Button::Left},
      {"the briefing", On(view::Screen::Briefing), 15, 3, Button::Right},
      {"play", On(view::Screen::Game), 23, 3, Button::Middle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClickKeys(c.reader, c.row, c.column, c.button).count, 0) << c.what;
  }
}

TEST(PointerKeysAlone, AClickAtTheBriefingIsTheKeyThatStartsTheGame) {
  const KeyTaps keys = ClickKeys(On(view::Screen::Briefing), 12, 40, Button::Left);
  ASSERT_EQ(keys.count, 1);
  EXPECT_EQ(keys.taps[0].make_code, Enter);
  auto run = RunScript("right down down v i r u s " + Tokens(keys) + "frames:2 snap:play esc");
  EXPECT_EQ(run["play"].json["where"], "game");
}

TEST(PointerKeysAlone, TheRightAndMiddleButtonsLeaveAPagedText) {
  for (view::Screen screen : {view::Screen::Pager, view::Screen::Reward}) {
    for (Button button : {Button::Right, Button::Middle}) {
      const KeyTaps keys = ClickKeys(On(screen), 10, 40, button);
      ASSERT_EQ(keys.count, 1);
      EXPECT_EQ(keys.taps[0].make_code, Esc);
    }
  }
}

TEST(PointerKeysAlone, TheWheelMovesTheHighlightOrThreeLinesANotchAndNoMoreThanTheQueueHolds) {
  struct Case {
    view::Screen screen;
    int notches;
    std::uint8_t key;
    int count;
  };
  const Case cases[] = {
      {view::Screen::Menu, 1, Down, 1},         {view::Screen::Menu, -2, Up, 2},
      {view::Screen::Pager, 1, Down, 3},        {view::Screen::Pager, -1, Up, 3},
      {view::Screen::Reward, 2, Down, 6},       {view::Screen::Pager, 5, Down, 15},
      {view::Screen::Pager, 1000000, Down, 15}, {view::Screen::Menu, -1000000, Up, 15},
      {view::Screen::Briefing, 1, Down, 0},     {view::Screen::Game, -1, Up, 0},
      {view::Screen::Pager, 0, Down, 0},
  };
  for (const Case& c : cases) {
    const KeyTaps keys = WheelKeys(On(c.screen), c.notches);
    EXPECT_EQ(keys.count, c.count) << static_cast<int>(c.screen) << " " << c.notches;
    EXPECT_EQ(Count(keys, c.key), c.count) << static_cast<int>(c.screen) << " " << c.notches;
  }
}

TEST_F(PointerKeys, AWheelNotchInAnArticleScrollsItThreeLines) {
  view::ReaderView pager = On(view::Screen::Pager);
  auto run = RunScript("enter " + Tokens(WheelKeys(pager, 2)) + "snap:down " +
                           Tokens(WheelKeys(pager, -1)) + "snap:up",
                       options_);
  EXPECT_EQ(run["down"].json["pager"]["TopLine"], 6);
  EXPECT_EQ(run["up"].json["pager"]["TopLine"], 3);
}

}  // namespace
