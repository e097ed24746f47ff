// The words every speaking host says for the screen: the menu's selection, a paged
// text's lines as they come into view (each once), the briefing, the game's events
// and how it ended.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/screens.h"
#include "hosts/common/screen_words.h"
#include "support/articles.h"

namespace {

using hosts::ReaderMoment;
using hosts::ScreenWords;
using Lines = std::vector<std::string>;

// Set finds a variable by these names, and there must be one for each place in the array: a place
// left out would hold a null pointer, which strcmp cannot take.
constexpr const char* GameNames[view::GameVariableCount] = {
    "EnemyDestroyed",   "EnemyHit",        "PlayerMissileLive", "PlayerMissileRow",
    "PlayerMissileCol", "PlayerDestroyed", "EnemyMissileLive",  "EnemyMissileRow",
    "EnemyMissileCol",  "PlayerRow",       "PlayerCol",         "MoveUp",
    "MoveDown",         "MoveRight",       "MoveLeft",          "EnemyGoingDown",
    "EnemyRow",         "EnemyCol",
};

// Builds a moment with each category's selection on item 1, then sets the one asked for.
// Categories count from 1 and the array from 0, so category 2 is `item[1]`; a category of 0 would
// write before the array. The game's variables all start at 0.
ReaderMoment On(view::Screen screen, int category = 1, int item = 1) {
  ReaderMoment moment;
  moment.reader = view::ReaderView{};
  moment.reader.screen = screen;
  moment.reader.menu.category = static_cast<std::uint8_t>(category);
  for (auto& entry : moment.reader.menu.item) entry = 1;
  moment.reader.menu.item[category - 1] = static_cast<std::uint8_t>(item);
  for (int i = 0; i < view::GameVariableCount; ++i) moment.reader.game[i] = {GameNames[i], 0};
  return moment;
}

// A name that matches nothing changes nothing and raises no error, so a misspelt one would leave a
// test running on the old value.
void Set(ReaderMoment* moment, const char* name, int value) {
  for (view::GameVariable& variable : moment->reader.game) {
    if (std::strcmp(variable.name, name) == 0) variable.value = static_cast<std::uint16_t>(value);
  }
}

// A moment in play at the game's starting places.
ReaderMoment InPlay() {
  ReaderMoment moment = On(view::Screen::Game);
  Set(&moment, "PlayerRow", 100);
  Set(&moment, "PlayerCol", 100);
  Set(&moment, "EnemyRow", 150);
  Set(&moment, "EnemyCol", 270);
  Set(&moment, "EnemyGoingDown", 1);
  return moment;
}

// A text being paged: the buffer as the pager holds it (line count, then text).
struct PagedText {
  // Moments made by Page point into this buffer, so the PagedText must outlive them.
  std::vector<std::uint8_t> buffer;

  // Lines are counted by their carriage returns, so a last line without one is not counted. The
  // count goes in front of the text, low byte first: 300 lines would be stored as 44 and 1, since
  // 300 is 256 + 44.
  explicit PagedText(const std::string& text) {
    int count = 0;
    for (char ch : text) count += ch == '\r';
    buffer.resize(2 + text.size());
    buffer[0] = static_cast<std::uint8_t>(count & 0xFF);
    buffer[1] = static_cast<std::uint8_t>(count >> 8);
    std::memcpy(buffer.data() + 2, text.data(), text.size());
  }
  // Offset of line n's first byte.
  std::uint16_t Offset(int n) const {
    std::size_t at = 2;
    for (int seen = 0; seen < n; ++at) seen += buffer[at] == '\r';
    return static_cast<std::uint16_t>(at + (n > 0 ? 1 : 0));
  }
  // The moment after a render from `top` that read up to `text_pos`.
  ReaderMoment Page(view::Screen screen, int top, int text_pos) const {
    ReaderMoment moment = On(screen, 2, 3);
    view::PagerLines& pager = moment.reader.pager;
    pager.paging = true;
    pager.line_count = static_cast<std::uint16_t>(buffer[0] | buffer[1] << 8);
    pager.top_line = static_cast<std::uint16_t>(top);
    // The window is 21 lines by number, cut off at the end of the text: with 40 lines, a top of 18
    // gives 39 and a top of 19 gives 40. `text_pos` is passed in separately because lines that
    // take two rows make the page hold fewer lines than this says.
    pager.bottom_line =
        static_cast<std::uint16_t>(top + 21 < pager.line_count ? top + 21 : pager.line_count);
    pager.text_pos = static_cast<std::uint16_t>(text_pos);
    pager.buffer = buffer.data();
    pager.text_end = buffer.size();
    return moment;
  }
};

// Both ends are included: 22 to 39 gives 18 lines.
Lines Numbered(int from, int to) {
  Lines lines;
  for (int i = from; i <= to; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An empty slot keeps its place in the count of seven, so the items after it keep their numbers.
TEST(ScreenWords, MenuLineNamesCategoryPlaceAndTitle) {
  const struct {
    int category, item;
    const char* line;
  } cases[] = {
      {1, 1, "Editorial, 1 of 7: Editorial"},    {2, 3, "Articles, 3 of 7: Mode 13h Magic"},
      {3, 3, "Misc, 3 of 7: empty slot"},        {3, 4, "Misc, 4 of 7: empty slot"},
      {4, 4, "Viruses, 4 of 7: Rise of the AV"}, {5, 7, "Scripts, 7 of 7: Tiny Tools"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::MenuLine(On(view::Screen::Menu, c.category, c.item).reader.menu), c.line);
  }
}

TEST(ScreenWords, MenuSaysItsKeysOnceAndEachMove) {
  ScreenWords words;
  // The first moment at the menu gives three lines: the screen's name, its keys and the selection.
  // Later ones give the selection alone, because ScreenWords remembers what it has said.
  const Lines start = words.Follow(On(view::Screen::Menu));
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[0], "KESH Magazine #2. The menu.");
  EXPECT_NE(start[1].find("Enter reads it"), std::string::npos);
  EXPECT_EQ(start[2], "Editorial, 1 of 7: Editorial");

  EXPECT_EQ(words.Follow(On(view::Screen::Menu, 2, 1)), Lines{"Articles, 1 of 7: Text Mode Life"});
  EXPECT_EQ(words.Follow(On(view::Screen::Menu, 2, 3)), Lines{"Articles, 3 of 7: Mode 13h Magic"});
  // Nothing changed: silence, unless a key was pressed, which hears where it is.
  EXPECT_EQ(words.Follow(On(view::Screen::Menu, 2, 3)), Lines{});
  // The second argument says that a key was pressed. It turns the silence of an unchanged screen
  // into an answer.
  EXPECT_EQ(words.Follow(On(view::Screen::Menu, 2, 3), true),
            Lines{"Articles, 3 of 7: Mode 13h Magic"});
  // A key of the access sequence is no move, and no key unanswered; one that breaks
  // the sequence hears the place again.
  ReaderMoment typed = On(view::Screen::Menu, 2, 3);
  typed.reader.menu.sequence_progress = 1;
  EXPECT_EQ(words.Follow(typed, true), Lines{});
  typed.reader.menu.sequence_progress = 2;
  EXPECT_EQ(words.Follow(typed, true), Lines{});
  // Progress falls from 2 back to 0 while the selection stays the same, so only the broken
  // sequence can be the cause of the answer.
  typed.reader.menu.sequence_progress = 0;
  EXPECT_EQ(words.Follow(typed, true), Lines{"Articles, 3 of 7: Mode 13h Magic"});
}

TEST(ScreenWords, ArticleSaysTitleCountLinesInViewAndWhereTheWindowIs) {
  const PagedText text(testing_support::NumberedLines(40));
  ScreenWords words;
  words.Follow(On(view::Screen::Menu, 2, 3));
  const Lines first = words.Follow(text.Page(view::Screen::Pager, 0, text.Offset(21)));
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0], "Mode 13h Magic: 40 lines.");
  EXPECT_NE(first[1].find("PgDn or Space"), std::string::npos);
  EXPECT_EQ(Lines(first.begin() + 2, first.end()),
            Concat(Numbered(0, 20), {"lines 1 to 21 of 40"}));

  // Down: one line comes into view.
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 1, text.Offset(22))),
            (Lines{"line 21", "lines 2 to 22 of 40"}));
  // End: the lines not in the window before.
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 19, text.Offset(40))),
            Concat(Numbered(22, 39), {"lines 20 to 40 of 40, the end"}));
  // Up: the line above comes back into view, and only it.
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 18, text.Offset(39))),
            (Lines{"line 18", "lines 19 to 39 of 40"}));
  // A key that moves nothing (Home twice) is answered with the place alone.
  words.Follow(text.Page(view::Screen::Pager, 0, text.Offset(21)));
  // The call before this one has already said the lines at the top, so the same window with a key
  // pressed gives its place and no text.
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 0, text.Offset(21)), true),
            Lines{"lines 1 to 21 of 40"});
}

TEST(ScreenWords, KeysAreToldAsTheyWorkAndOnlyWhenAskedFor) {
  const PagedText text(testing_support::NumberedLines(3));
  // `reader_keys` chooses which keys are named, and `tell_keys` whether they are named at all. In
  // the last case the second line is already the first line of the text.
  const struct {
    bool reader_keys, tell_keys;
    const char* keys;  // the second line of the text's words; null: none told
  } cases[] = {
      {true, true,
       "Down or j: a line on, Up or k: a line back, PgDn or Space: a page on, "
       "PgUp or b: a page back, Home and End: start and end, Esc or q: back."},
      {false, true,
       "Down: a line on, Up: a line back, PgDn: a page on, PgUp: a page back, "
       "Home and End: start and end, Esc: back."},
      {true, false, nullptr},
  };
  for (const auto& c : cases) {
    ScreenWords words;
    ReaderMoment menu = On(view::Screen::Menu, 2, 3);
    menu.tell_keys = c.tell_keys;
    // Without the keys the menu has two lines left, its name and the selection.
    EXPECT_EQ(words.Follow(menu).size(), c.tell_keys ? 3u : 2u);
    ReaderMoment page = text.Page(view::Screen::Pager, 0, text.Offset(3));
    page.reader_keys = c.reader_keys;
    page.tell_keys = c.tell_keys;
    const Lines lines = words.Follow(page);
    ASSERT_GE(lines.size(), 2u);
    if (c.keys) {
      EXPECT_EQ(lines[1], c.keys);
    } else {
      EXPECT_EQ(lines[1], "line 0");
    }
    // The second visit tells them no more.
    words.Follow(menu);
    // On the second visit the title still comes first, but the text follows it directly, even
    // where the first visit told the keys.
    EXPECT_EQ(words.Follow(page)[1], "line 0");
  }
}

TEST(ScreenWords, PageDownGoesOnFromTheFirstLineThatDidNotFit) {
  // Lines 3 and 7 take two rows, so the first page holds lines 0 to 18 and a page
  // down shows line 19 at the top while its top line is 21.
  const PagedText text(testing_support::NumberedLines(100, {3, 7}));
  ScreenWords words;
  words.Follow(On(view::Screen::Menu, 2, 3));
  const Lines first = words.Follow(text.Page(view::Screen::Pager, 0, text.Offset(19)));
  EXPECT_EQ(first.back(), "lines 1 to 21 of 100");
  EXPECT_EQ(first[first.size() - 2], "line 18");
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 21, text.Offset(40))),
            Concat(Numbered(19, 39), {"lines 22 to 42 of 100"}));
  // Up then goes by the line index: line 20 at the top, which was said already.
  EXPECT_EQ(words.Follow(text.Page(view::Screen::Pager, 20, text.Offset(41))),
            (Lines{"line 40", "lines 21 to 41 of 100"}));
}

// The length of 35 is given because the text holds a NUL, where a string made without a length
// would end. The escape byte becomes an arrow, the tab and the NUL become spaces, and the bytes
// from 0x80 up become the characters the PC showed for them.
TEST(ScreenWords, PagedLinesShowEveryByteAsItsGlyphAndNoControl) {
  // An escape sequence, a tab, a NUL, the PC's drawing characters and an accent.
  const PagedText text(
      std::string("\x1b[31mred\r\na\tb\r\nx\0y\r\n\xc9\xcd\xbb\r\n\xb3 caf\x82 \xb3\r\n", 35));
  ScreenWords words;
  words.Follow(On(view::Screen::Menu, 2, 3));
  const Lines lines = words.Follow(text.Page(view::Screen::Pager, 0, text.Offset(5)));
  // The first two lines are the title and the keys, and are left out of the comparison.
  const Lines shown(lines.begin() + 2, lines.end());
  EXPECT_EQ(shown, (Lines{"←[31mred", "a        b", "x y", "╔═╗", "│ café │",
                          "lines 1 to 5 of 5, the end"}));
  for (const std::string& line : lines) {
    // The bytes are read as unsigned because the UTF-8 characters use values from 0x80 up; as
    // signed chars these would be negative and fail the first test.
    for (unsigned char byte : line) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << line;
  }
}

TEST(ScreenWords, BriefingSaysItsWordsAndNotItsBlockLetters) {
  ScreenWords words;
  words.Follow(On(view::Screen::Menu));
  ReaderMoment briefing = On(view::Screen::Briefing);
  briefing.text_screen = kesh::BriefingImage;
  const Lines lines = words.Follow(briefing);
  // The exact count would show up any row of the big letters that was said as a line of its own.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "oO0 THE KESH 0Oo");
  EXPECT_EQ(lines[1],
            "You are the captain of the starship KESH and it is your destiny to fight the");
  EXPECT_EQ(lines[5], "in existance!!!");
  EXPECT_EQ(lines[6], "Space  = Shoot");
  EXPECT_EQ(lines[10], "after the first shot.  They will do anything to stop you learning.");
  EXPECT_EQ(lines[11], "Any key starts the game, V goes back to the menu.");
}

TEST(ScreenWords, GameEventsAreSaidAsTheyHappen) {
  const struct {
    const char* what;
    // Both lists are laid over the same starting moment, and what they leave out is 0. A missile
    // that is live in `before` and not named in `after` has therefore ended.
    std::vector<std::pair<const char*, int>> before, after;
    Lines said;
  } cases[] = {
      {"the enemy fires", {}, {{"EnemyMissileLive", 1}}, {"enemy fires"}},
      {"first hit", {}, {{"EnemyHit", 1}}, {"enemy hit: once more destroys it"}},
      {"second hit",
       {{"EnemyHit", 1}},
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}},
       {"enemy down: Esc for your reward"}},
      {"the player is hit",
       {},
       {{"PlayerDestroyed", 1}},
       {"you were hit: your ship is down. Esc leaves"}},
      {"the player is hit after the enemy",
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}},
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}, {"PlayerDestroyed", 1}},
       {"both ships down: no reward"}},
      {"both in one frame",
       {{"EnemyHit", 1}},
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}, {"PlayerDestroyed", 1}},
       {"both ships down: no reward"}},
      {"a shot that flew past the enemy",
       {{"PlayerMissileLive", 1}, {"PlayerMissileCol", 316}},
       {},
       {"missed"}},
      {"a shot that ended on the enemy's wreck",
       {{"PlayerMissileLive", 1}, {"PlayerMissileCol", 280}, {"EnemyDestroyed", 1}},
       {{"EnemyDestroyed", 1}},
       {}},
      {"a shot launched", {}, {{"PlayerMissileLive", 1}, {"PlayerMissileCol", 125}}, {}},
  };
  // An event is the difference between two moments, so each case needs a ScreenWords of its own
  // and a first call to set the ground; what that call says is not checked. Flags that stay set
  // are in both lists, as EnemyHit is for the second hit. Column 316 is past the enemy at 270 and
  // counts as a miss, while a shot that ends at 280 with the enemy already destroyed says nothing.
  for (const auto& c : cases) {
    ScreenWords words;
    ReaderMoment before = InPlay(), after = InPlay();
    for (auto [name, value] : c.before) Set(&before, name, value);
    for (auto [name, value] : c.after) Set(&after, name, value);
    words.Follow(before);
    EXPECT_EQ(words.Follow(after), c.said) << c.what;
  }
}

TEST(ScreenWords, HowTheGameEndedComesBeforeTheScreenItEndsOn) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, int>> flags;
    view::Screen next;
    const char* first;
  } cases[] = {
      {"won",
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}},
       view::Screen::Reward,
       "You won: the enemy is destroyed and your ship is whole."},
      {"lost",
       {{"PlayerDestroyed", 1}},
       view::Screen::Menu,
       "The game is over: your ship was destroyed."},
      {"both down",
       {{"EnemyHit", 1}, {"EnemyDestroyed", 1}, {"PlayerDestroyed", 1}},
       view::Screen::Menu,
       "The game is over: both ships were destroyed."},
      {"left with a hit",
       {{"EnemyHit", 1}},
       view::Screen::Menu,
       "You left the game with the enemy hit once."},
      {"left", {}, view::Screen::Menu, "You left the game."},
  };
  for (const auto& c : cases) {
    ScreenWords words;
    ReaderMoment play = InPlay();
    for (auto [name, value] : c.flags) Set(&play, name, value);
    words.Follow(play);
    ReaderMoment next = On(c.next);
    // On sets the game's variables to 0, so they are copied over from the play; without them each
    // case would look like a game left with nothing hit.
    std::memcpy(next.reader.game, play.reader.game, sizeof next.reader.game);
    const Lines lines = words.Follow(next);
    ASSERT_FALSE(lines.empty()) << c.what;
    // Only the first line is compared, since the words of the next screen follow it.
    EXPECT_EQ(lines[0], c.first) << c.what;
  }
}

TEST(ScreenWords, WAsksWhereTheShipsAreInPlayAlone) {
  // The letter counts in either case, but only on the game's screen; elsewhere it asks for
  // nothing, and neither do other keys during play.
  const struct {
    view::Screen screen;
    char typed;
    bool asks;
  } cases[] = {
      {view::Screen::Game, 'w', true},   {view::Screen::Game, 'W', true},
      {view::Screen::Game, 'q', false},  {view::Screen::Game, ' ', false},
      {view::Screen::Menu, 'w', false},  {view::Screen::Briefing, 'w', false},
      {view::Screen::Pager, 'w', false}, {view::Screen::Reward, 'W', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::AsksWhere(On(c.screen).reader, static_cast<std::uint8_t>(c.typed)), c.asks)
        << view::ScreenName(c.screen) << " " << c.typed;
  }
}

TEST(ScreenWords, ShipsRoughPlacesOnRequest) {
  // The pairs on each side of a border fix the bands: rows 66 to 132 and columns 106 to 212 are
  // the middle. A middle band is left out of the name, so row 100 at column 0 is just "left", and
  // only both together make "centre".
  const struct {
    int row, column;
    const char* place;
  } places[] = {
      {0, 0, "top left"},         {0, 319, "top right"}, {100, 160, "centre"},
      {199, 0, "bottom left"},    {100, 0, "left"},      {199, 160, "bottom"},
      {65, 105, "top left"},      {66, 106, "centre"},   {132, 212, "centre"},
      {133, 213, "bottom right"},
  };
  for (const auto& p : places) EXPECT_EQ(hosts::RoughPlace(p.row, p.column), p.place);

  ScreenWords words;
  // Column 100 falls in the left band of the table above, yet the ship is told as "centre", so
  // Where does not pass the stored column to RoughPlace as it is. The enemy's row of 150 is
  // greater than the player's 100, hence "below your gun".
  EXPECT_EQ(words.Where(InPlay()), Lines{"You: centre. Enemy: bottom right, below your gun."});
  ReaderMoment aimed = InPlay();
  // Row 150 is the enemy's row as well, which puts it in line with the gun. The missile at row 40
  // is above the ship and gets a line of its own because it is live; in the moment before there
  // was none.
  Set(&aimed, "PlayerRow", 150);
  Set(&aimed, "EnemyHit", 1);
  Set(&aimed, "EnemyMissileLive", 1);
  Set(&aimed, "EnemyMissileRow", 40);
  Set(&aimed, "EnemyMissileCol", 200);
  EXPECT_EQ(words.Where(aimed),
            (Lines{"You: bottom. Enemy: bottom right, hit once, in line with your gun.",
                   "Enemy missile: top, above you."}));
}

}  // namespace
