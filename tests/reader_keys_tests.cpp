// The pager's reader keys and the hint line: what q, Space and the other letters stand
// for while a text is paged, and only then; and a hint for every screen that fits
// beside the picture.
#include <gtest/gtest.h>

#include <string>

#include "data/cp437.h"
#include "hosts/common/help_card.h"
#include "hosts/common/hints.h"
#include "hosts/common/key_names.h"
#include "hosts/common/reader_keys.h"
#include "support/articles.h"
#include "support/headless.h"
#include "text/utf8.h"

namespace {

using hosts::ReaderKey;

// The paging flag has to agree with the screen, so it is set for the two paged screens and clear
// for the rest. All fields not set here are zero from the braces.
view::ReaderView On(view::Screen screen) {
  view::ReaderView reader{};
  reader.screen = screen;
  reader.menu.category = 1;
  reader.pager.paging = screen == view::Screen::Pager || screen == view::Screen::Reward;
  return reader;
}

// Both paged screens must give the same answer for a letter, so the whole table runs once for
// each. Some keys have two letters: g and < both mean Home, G and > both mean End.
TEST(ReaderKeys, PagerLettersStandForThePagersKeys) {
  // PgDn 51h, PgUp 49h, Down 50h, Up 48h, Home 47h, End 4Fh, Esc 01h (set 1).
  const std::pair<char, std::uint8_t> cases[] = {
      {' ', 0x51}, {'f', 0x51}, {'b', 0x49}, {'j', 0x50}, {'k', 0x48},
      {'g', 0x47}, {'<', 0x47}, {'G', 0x4F}, {'>', 0x4F}, {'q', 0x01},
  };
  for (view::Screen screen : {view::Screen::Pager, view::Screen::Reward}) {
    for (auto [typed, key] : cases) {
      const auto tap = ReaderKey(On(screen), static_cast<std::uint8_t>(typed));
      // The result is an optional, so the test has to stop here before the next line reads through
      // an empty one.
      ASSERT_TRUE(tap) << typed;
      EXPECT_EQ(tap->make_code, key) << typed;
    }
  }
}

// The sweep covers all 256 character codes, so a letter added to the reader keys fails here until
// it joins the list below.
TEST(ReaderKeys, EveryOtherKeyAndEveryOtherScreenKeepTheOriginalKeys) {
  for (int c = 0; c < 256; ++c) {
    const std::string reader_characters = " fbjkg<G>q";
    // Codes from 80h up may become negative as char, but they still match none of these ASCII
    // characters. Case matters: g and G are separate entries.
    const bool reader = c != 0 && reader_characters.find(static_cast<char>(c)) != std::string::npos;
    // Comparing the two flags checks both directions at once: a listed character must give a key
    // and any other must give none.
    EXPECT_EQ(ReaderKey(On(view::Screen::Pager), static_cast<std::uint8_t>(c)).has_value(), reader)
        << c;
    for (view::Screen screen : {view::Screen::Menu, view::Screen::Briefing, view::Screen::Game})
      EXPECT_FALSE(ReaderKey(On(screen), static_cast<std::uint8_t>(c))) << c;
  }
}

// The letters are translated before the run, so both scripts hold pager keys. The test therefore
// shows that the translated taps, make code and character together, act like the named keys.
TEST(ReaderKeys, TheirKeysPageAnArticleAsThePagersOwnKeysDo) {
  testing_support::TempDir dir;
  // This is the file Enter opens in a fresh program, which starts at category 1, item 1. A hundred
  // lines leave room for paging, so the snapshots are taken at different places in the text.
  dir.Write("article.1_1", testing_support::NumberedLines(100));
  testing_support::RunOptions options;
  options.directory = dir.path();
  // Each letter passed in must be a pager key, because the optional is read without a check.
  auto keys = [](const std::string& typed) {
    std::string script;
    for (char c : typed) {
      const auto tap = ReaderKey(On(view::Screen::Pager), static_cast<std::uint8_t>(c));
      script += hosts::KeyToken(tap->make_code, tap->character) + " ";
    }
    return script;
  };
  // The snapshots follow one page down, two lines down, the end, one line up and then home, and
  // finally Esc. The two scripts must keep their snap labels at matching steps.
  auto by_letters = testing_support::RunScript("enter " + keys(" ") + "snap:a " + keys("jj") +
                                                   "snap:b " + keys("G") + "snap:c " + keys("kg") +
                                                   "snap:d " + keys("q") + "snap:e",
                                               options);
  auto by_keys = testing_support::RunScript(
      "enter pgdn snap:a down down snap:b end snap:c up home snap:d esc snap:e", options);
  for (const char* label : {"a", "b", "c", "d", "e"}) {
    EXPECT_EQ(by_letters[label].screen, by_keys[label].screen) << label;
    EXPECT_EQ(by_letters[label].json, by_keys[label].json) << label;
  }
}

// Columns of a UTF-8 text: every character here takes one.
int Columns(std::string_view text) {
  return static_cast<int>(kesh::utf8::Decode(text).size());
}

// The extras flag fills the last two style fields together, so they are tried both off or both on,
// with and without touch. That makes four styles for each of the five screens.
TEST(Hints, EveryScreenHasOneThatFitsBesideThePicture) {
  for (view::Screen screen : {view::Screen::Menu, view::Screen::Pager, view::Screen::Briefing,
                              view::Screen::Game, view::Screen::Reward}) {
    for (bool touch : {false, true}) {
      for (bool extras : {false, true}) {
        const std::string_view hint = hosts::Hint(screen, {touch, extras, extras});
        EXPECT_FALSE(hint.empty()) << static_cast<int>(screen);
        EXPECT_LE(Columns(hint), 80) << hint;
      }
    }
  }
}

TEST(Hints, NameTheKeysThatWorkThere) {
  // The last two fields of the style switch on the mouse and the reader letters, so the easy hint
  // must mention them and the exact one must not.
  const hosts::HintStyle exact{false, false, false}, easy{false, true, true};
  EXPECT_NE(hosts::Hint(view::Screen::Menu, exact).find("Esc"), std::string_view::npos);
  EXPECT_NE(hosts::Hint(view::Screen::Menu, exact).find("Enter"), std::string_view::npos);
  EXPECT_EQ(hosts::Hint(view::Screen::Menu, exact).find("click"), std::string_view::npos);
  EXPECT_NE(hosts::Hint(view::Screen::Menu, easy).find("click"), std::string_view::npos);
  // The spaces around q keep a q inside a word from counting as the key.
  EXPECT_EQ(hosts::Hint(view::Screen::Pager, exact).find(" q "), std::string_view::npos);
  EXPECT_NE(hosts::Hint(view::Screen::Pager, easy).find(" q "), std::string_view::npos);
  EXPECT_NE(hosts::Hint(view::Screen::Briefing, exact).find("V"), std::string_view::npos);
  EXPECT_NE(hosts::Hint(view::Screen::Game, exact).find("Esc"), std::string_view::npos);
}

// In play the hint says what became of the ships, from the game's own flags, and
// what Esc will lead to: the reward only for a won game.
TEST(Hints, InPlaySayHowTheGameStands) {
  struct Case {
    bool player_destroyed, enemy_hit, enemy_destroyed;
    bool touch;
    const char* hint;
  } cases[] = {
      {false, false, false, false, "Esc leaves the game"},
      {false, true, false, false, "Esc leaves the game"},  // hit once: not yet down
      {true, false, false, false, "Hit. Esc leaves"},
      {true, true, false, false, "Hit. Esc leaves"},
      {true, true, true, false, "Both ships down: no reward. Esc leaves"},
      {false, true, true, false, "Enemy down. Esc for your reward"},
      {false, true, true, true, "Enemy down. Leave for your reward"},
      {true, false, false, true, "Hit. Leave ends the game"},
  };
  for (const Case& c : cases) {
    view::ReaderView reader = On(view::Screen::Game);
    reader.game[0] = {"EnemyDestroyed", c.enemy_destroyed};
    reader.game[1] = {"EnemyHit", c.enemy_hit};
    reader.game[5] = {"PlayerDestroyed", c.player_destroyed};
    EXPECT_EQ(hosts::Hint(reader, {c.touch, true, true}), c.hint) << c.hint;
    // Elsewhere the flags left from a game say nothing.
    reader.screen = view::Screen::Menu;
    EXPECT_EQ(hosts::Hint(reader, {c.touch, true, true}),
              hosts::Hint(view::Screen::Menu, {c.touch, true, true}));
  }
}

// F1's card fits over the picture it is drawn on (mode 13h's 320x200 in play, text
// mode's 720x400 elsewhere), in glyphs the VGA has, naming the keys that work there.
TEST(HelpCard, FitsOverItsPictureInTheVgasGlyphs) {
  for (view::Screen screen : {view::Screen::Menu, view::Screen::Pager, view::Screen::Briefing,
                              view::Screen::Game, view::Screen::Reward}) {
    for (bool extras : {false, true}) {
      for (bool window : {false, true}) {
        const auto lines = hosts::HelpCard(screen, {false, extras, extras}, window);
        const hosts::CardPicture card = hosts::DrawHelpCard(lines);
        const bool play = screen == view::Screen::Game;
        EXPECT_LE(card.width, play ? 320 : 720);
        EXPECT_LE(card.height, play ? 200 : 400);
        for (const std::u32string& line : lines) {
          EXPECT_LE(line.size(), static_cast<std::size_t>(hosts::CardColumns));
          for (char32_t c : line) EXPECT_GE(kesh::data::UnicodeToCp437(c), 0) << int(c);
        }
        const std::u32string all = [&] {
          std::u32string text;
          for (const auto& line : lines) text += line + U"\n";
          return text;
        }();
        EXPECT_EQ(all.find(U"Esc") != std::u32string::npos, screen != view::Screen::Briefing);
        EXPECT_EQ(all.find(U"F12") != std::u32string::npos, window);
        EXPECT_EQ(all.find(U" q ") != std::u32string::npos,
                  extras && (screen == view::Screen::Pager || screen == view::Screen::Reward));
      }
    }
  }
}

}  // namespace
