/*
 * Puts what the reader's screens show into lines of words. Where describes the present moment
 * alone, while Follow compares it with the moment kept in last_ and gives only what is new: a
 * change of screen goes to EnterScreen, a moved page to FollowPager, events in play to FollowGame.
 * Follow stores the new moment after these have run, so they can still see the old one.
 * FollowPager also keeps the pieces of the last page in page_, so that a line still in view is not
 * repeated.
 */
#include "hosts/common/screen_words.h"

#include "data/cp437.h"
#include "data/menu_shape.h"
#include "data/screens.h"
#include "hosts/common/hints.h"

namespace hosts {
namespace {

constexpr int WindowRows = 21;  // the pager's text rows
constexpr std::size_t TextStart = 2;
constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t Tab = 0x09;
constexpr int TabBlanks = 8;

// The picture's size and the ships' sizes, for their middles.
constexpr int PictureRows = 200, PictureColumns = 320;
constexpr int PlayerHeight = 19, PlayerWidth = 25;
constexpr int EnemyHeight = 25, EnemyWidth = 23;
constexpr int MissileHeight = 3;
// The player's missile flies from the ship's row + 8; it hits the enemy from three
// rows above the enemy's top to its row + 23, the enemy's from three rows above the
// player's top to its row + 19.
constexpr int GunRow = 8;
constexpr int HitAbove = 3;
constexpr int EnemyHitBelow = 23, PlayerHitBelow = 19;

int Variable(const view::ReaderView& reader, const char* name) {
  return view::GameValue(reader, name);
}

// What became of the ships, in the hint's words.
const char* OutcomeLine(GameOutcome outcome) {
  // Playing has no line and gives a null pointer, which a caller must test before use.
  switch (outcome) {
    case GameOutcome::Playing:
      break;
    case GameOutcome::PlayerDown:
      return "you were hit: your ship is down. Esc leaves";
    case GameOutcome::BothDown:
      return "both ships down: no reward";
    case GameOutcome::EnemyDown:
      return "enemy down: Esc for your reward";
  }
  return nullptr;
}

// Cells as the screen shows them, without the blanks at the end.
std::string CellsText(const std::uint8_t* cells, int count) {
  while (count > 0 && (cells[2 * (count - 1)] == ' ' || cells[2 * (count - 1)] == 0)) --count;
  // Only the character byte of each two-byte cell is read. The trim above takes NUL for a blank as
  // well, since either may fill the end of a row.
  std::string text;
  for (int i = 0; i < count; ++i) kesh::data::AppendGlyph(cells[2 * i], &text);
  return text;
}

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// One is the only singular: 1 gives "1 line", 0 gives "0 lines".
std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "lines 22 to 42 of 140", with the end named once the window reaches it.
std::string PagerStatus(const view::PagerLines& pager) {
  if (pager.line_count == 0) return "the whole text";
  std::string status = "lines " + std::to_string(pager.top_line + 1) + " to " +
                       std::to_string(pager.bottom_line) + " of " +
                       std::to_string(pager.line_count);
  if (pager.bottom_line == pager.line_count) status += ", the end";
  return status;
}

std::size_t LineStart(const view::PagerLines& pager, int line) {
  std::size_t at = TextStart;
  for (int n = 0; n < line && at < pager.text_end; ++at) {
    if (pager.buffer[at] == CarriageReturn) {
      ++n;
      ++at;  // the byte after a CR is its LF
    }
  }
  return at < pager.text_end ? at : pager.text_end;
}

// Takes the bytes from start up to but not including end. A tab becomes eight blanks wherever it
// stands, not a jump to the next tab stop, and blanks at the end are dropped, so a line of nothing
// but blanks comes out empty.
std::string LineText(const view::PagerLines& pager, std::size_t start, std::size_t end) {
  std::string text;
  for (std::size_t at = start; at < end; ++at) {
    const std::uint8_t byte = pager.buffer[at];
    if (byte == Tab) {
      text.append(TabBlanks, ' ');
    } else {
      kesh::data::AppendGlyph(byte, &text);
    }
  }
  const std::size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

// Where a ship or a missile is against the player's ship: whether the one can hit
// the other as it flies level.
std::string Against(int top, int low, int high) {
  // Rows grow downwards, so a smaller row is higher up. With the player at row 100 the bounds are
  // 97 and 119, both of which still count as in line.
  if (top < low) return "above you";
  if (top > high) return "below you";
  return "in line with you";
}

// The letters and Space are named for paged text only when the host has them working there, which
// reader_keys tells.
std::string KeysOf(view::Screen screen, bool reader_keys) {
  switch (screen) {
    case view::Screen::Menu:
      return "Left and Right choose a category, Up and Down an item, Enter reads it, Esc quits.";
    case view::Screen::Pager:
    case view::Screen::Reward:
      return reader_keys ? "Down or j: a line on, Up or k: a line back, PgDn or Space: a page on, "
                           "PgUp or b: a page back, Home and End: start and end, Esc or q: back."
                         : "Down: a line on, Up: a line back, PgDn: a page on, PgUp: a page back, "
                           "Home and End: start and end, Esc: back.";
    case view::Screen::Briefing:
      return "Any key starts the game, V goes back to the menu.";
    case view::Screen::Game:
      return "The arrows and the keypad move your ship, Space shoots, W says where the ships "
             "are, Esc leaves the game.";
  }
  return {};
}

}  // namespace

// Either case of the letter counts, and only in play; on the other screens this is false.
bool AsksWhere(const view::ReaderView& reader, std::uint8_t character) {
  return reader.screen == view::Screen::Game && (character == 'w' || character == 'W');
}

std::string CategoryName(int category) {
  const std::uint8_t* row = kesh::MenuImage + kesh::CategoryRow * kesh::RowBytes;
  // Categories count from 1 and stand in strips of equal width, with the name one column into its
  // strip.
  const int first = kesh::StripColumns * (category - 1) + 1;
  return Trimmed(CellsText(row + 2 * first, kesh::CategoryNameCells));
}

// Category and item both count from 1. A slot without a title gives an empty string, which
// MenuLine turns into "empty slot".
std::string ItemTitle(int category, int item) {
  const std::uint8_t* row = kesh::ItemListBlock[category - 1] + (item - 1) * kesh::RowBytes;
  return Trimmed(CellsText(row, kesh::StripColumns));
}

std::string MenuLine(const view::MenuSelection& menu) {
  const int category = menu.category;
  // The selection keeps an item for each category, so the one to name is looked up under the
  // current category.
  const int item = menu.item[category - 1];
  const std::string title = ItemTitle(category, item);
  return CategoryName(category) + ", " + std::to_string(item) + " of " +
         std::to_string(kesh::ItemsPerCategory) + ": " + (title.empty() ? "empty slot" : title);
}

// Cuts the picture into thirds by integer division: rows below 66 are the top and from 133 the
// bottom, columns below 106 are the left and from 213 the right. Row 100, column 20 is therefore
// "left", and row 100, column 160 is "centre".
std::string RoughPlace(int row, int column) {
  const std::string height = row < PictureRows / 3       ? "top"
                             : row < 2 * PictureRows / 3 ? ""
                                                         : "bottom";
  const std::string side = column < PictureColumns / 3       ? "left"
                           : column < 2 * PictureColumns / 3 ? ""
                                                             : "right";
  if (height.empty() && side.empty()) return "centre";
  if (height.empty() || side.empty()) return height + side;
  return height + " " + side;
}

// Reads nothing of what was said before, so it can be asked at any time. Outside play one line
// answers; in play the ships take one line and a live enemy missile a second.
std::vector<std::string> ScreenWords::Where(const ReaderMoment& now) const {
  const view::ReaderView& reader = now.reader;
  switch (reader.screen) {
    case view::Screen::Menu:
      return {MenuLine(reader.menu)};
    case view::Screen::Pager:
    case view::Screen::Reward:
      return {PagerStatus(reader.pager)};
    case view::Screen::Briefing:
      return {"The briefing. " + KeysOf(view::Screen::Briefing, now.reader_keys)};
    case view::Screen::Game:
      break;
  }
  const int player_row = Variable(reader, "PlayerRow");
  const int player_col = Variable(reader, "PlayerCol");
  const int enemy_row = Variable(reader, "EnemyRow");
  const int enemy_col = Variable(reader, "EnemyCol");
  // The variables hold a ship's top left corner, so half its size is added to place it by its
  // middle: 9 rows and 12 columns for the player.
  std::string ships =
      "You: " + RoughPlace(player_row + PlayerHeight / 2, player_col + PlayerWidth / 2);
  if (Variable(reader, "PlayerDestroyed")) ships += ", destroyed";
  ships += ". Enemy: " + RoughPlace(enemy_row + EnemyHeight / 2, enemy_col + EnemyWidth / 2);
  // Destroyed is tested before hit, so a ship with both flags set is called destroyed.
  if (Variable(reader, "EnemyDestroyed")) {
    ships += ", destroyed";
  } else if (Variable(reader, "EnemyHit")) {
    ships += ", hit once";
  }
  // Whether the gun is level with the enemy: the enemy's own place against the gun.
  const int gun = player_row + GunRow;
  // With the enemy at row 50 the gun is in line from row 47 to 73, which is the player at row 39
  // to 65. The words place the enemy against the gun, so a gun higher than that range has the
  // enemy below it.
  const char* level = gun < enemy_row - HitAbove        ? "below your gun"
                      : gun > enemy_row + EnemyHitBelow ? "above your gun"
                                                        : "in line with your gun";
  ships += std::string(", ") + level + ".";
  std::vector<std::string> lines{ships};
  if (Variable(reader, "EnemyMissileLive")) {
    const int row = Variable(reader, "EnemyMissileRow");
    const int col = Variable(reader, "EnemyMissileCol");
    lines.push_back("Enemy missile: " + RoughPlace(row + MissileHeight / 2, col) + ", " +
                    Against(row, player_row - HitAbove, player_row + PlayerHitBelow) + ".");
  }
  return lines;
}

// Gives the lines that are new since the last call, often none. With asked set, meaning that the
// reader pressed a key and expects an answer, silence is replaced by Where, except in play and
// after a step in the access sequence.
std::vector<std::string> ScreenWords::Follow(const ReaderMoment& now, bool asked) {
  std::vector<std::string> out;
  const view::ReaderView& reader = now.reader;
  // The first call has no earlier moment to compare with and is treated as entering a screen.
  if (!started_ || reader.screen != last_.screen) {
    EnterScreen(now, &out);
  } else if (reader.screen == view::Screen::Menu) {
    // Only the current category's item is compared, since that is the one MenuLine names.
    const int category = reader.menu.category;
    if (category != last_.menu.category ||
        reader.menu.item[category - 1] != last_.menu.item[category - 1])
      out.push_back(MenuLine(reader.menu));
  } else if (reader.screen == view::Screen::Pager || reader.screen == view::Screen::Reward) {
    FollowPager(now, false, &out);
  } else if (reader.screen == view::Screen::Game) {
    FollowGame(now, false, &out);
  }
  // A key of the access sequence moves nothing that is said, and is no key unanswered.
  const bool typed_on = reader.screen == view::Screen::Menu && last_.screen == view::Screen::Menu &&
                        reader.menu.sequence_progress > last_.menu.sequence_progress;
  // Set only after the comparisons above: EnterScreen, FollowPager and FollowGame read last_ as
  // the moment before, and would find no change if it were replaced earlier.
  started_ = true;
  last_ = reader;
  if (asked && out.empty() && reader.screen != view::Screen::Game && !typed_on) out = Where(now);
  return out;
}

// The order is what the reader hears: how the game ended, then the new screen's name, its keys,
// and its content. It relies on last_ and started_ still describing the call before.
void ScreenWords::EnterScreen(const ReaderMoment& now, std::vector<std::string>* out) {
  const view::ReaderView& reader = now.reader;
  const view::Screen screen = reader.screen;
  // How the game ended, before the screen it ended on.
  if (started_ && last_.screen == view::Screen::Game) {
    // Going from the game to the reward text means a win. For the other screens the game's
    // variables tell the ending, with the player's loss tested first because the enemy may have
    // been hit as well.
    if (screen == view::Screen::Reward) {
      out->push_back("You won: the enemy is destroyed and your ship is whole.");
    } else if (Variable(reader, "PlayerDestroyed")) {
      out->push_back(Variable(reader, "EnemyDestroyed")
                         ? "The game is over: both ships were destroyed."
                         : "The game is over: your ship was destroyed.");
    } else if (Variable(reader, "EnemyHit")) {
      out->push_back("You left the game with the enemy hit once.");
    } else {
      out->push_back("You left the game.");
    }
  }
  if (started_ && last_.screen == view::Screen::Briefing && screen == view::Screen::Reward)
    out->push_back("This display has no VGA, so there is no game: what winning it shows follows.");

  // The keys are listed on the first visit to a screen. The visit is marked even when tell_keys is
  // off, so turning it on later does not list them for a screen already entered.
  const bool first_visit = now.tell_keys && !keys_told_[static_cast<int>(screen)];
  keys_told_[static_cast<int>(screen)] = true;
  switch (screen) {
    case view::Screen::Menu:
      out->push_back(started_ ? "The menu." : "KESH Magazine #2. The menu.");
      if (first_visit) out->push_back(KeysOf(screen, now.reader_keys));
      out->push_back(MenuLine(reader.menu));
      return;
    case view::Screen::Pager:
    case view::Screen::Reward: {
      // An article is named by the menu's selection, which is still the item that was opened; the
      // reward text is no menu item and gets a fixed name.
      const std::string what =
          screen == view::Screen::Reward
              ? std::string("The reward text")
              : ItemTitle(reader.menu.category, reader.menu.item[reader.menu.category - 1]);
      out->push_back(what + ": " + Count(reader.pager.line_count, "line", "lines") + ".");
      if (first_visit) out->push_back(KeysOf(screen, now.reader_keys));
      // Passed as fresh, so that the whole first page is given and nothing is held back as already
      // said on an earlier visit.
      FollowPager(now, true, out);
      return;
    }
    case view::Screen::Briefing:
      // The rows that hold words; the title's block letters are drawn without any.
      for (int row = 0; row < kesh::ScreenRows && now.text_screen != nullptr; ++row) {
        const std::uint8_t* cells = now.text_screen + row * kesh::RowBytes;
        // One letter or digit is enough for the row to be given, and then it is given in full.
        bool words = false;
        for (int column = 0; column < kesh::ScreenColumns; ++column) {
          const std::uint8_t ch = cells[2 * column];
          if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            words = true;
        }
        if (words) out->push_back(Trimmed(CellsText(cells, kesh::ScreenColumns)));
      }
      // Unlike the other screens, the briefing names its keys at every visit, because it waits for
      // one.
      if (now.tell_keys) out->push_back(KeysOf(screen, now.reader_keys));
      return;
    case view::Screen::Game:
      out->push_back("The game begins: your ship on the left, the enemy on the right.");
      if (first_visit) out->push_back(KeysOf(screen, now.reader_keys));
      // A fresh start adds no events; the moment that Follow stores afterwards is what the next
      // call compares with.
      FollowGame(now, true, out);
      return;
  }
}

// Gives the lines that came into view and then the position. It splits the visible bytes into
// pieces at each CR and LF, leaves out the pieces that the page before had with the same start and
// end, and keeps the new pieces for the next call.
void ScreenWords::FollowPager(const ReaderMoment& now, bool fresh, std::vector<std::string>* out) {
  const view::PagerLines& pager = now.reader.pager;
  // Without a buffer there is nothing to read, and not even the position is given.
  if (pager.buffer == nullptr) return;
  const view::PagerLines& before = last_.pager;
  if (!fresh && pager.top_line == before.top_line && pager.bottom_line == before.bottom_line &&
      pager.text_pos == before.text_pos)
    return;
  // A page down that does not reach the last page goes on from the first byte the
  // page before did not show; every other page starts at its top line.
  const bool continued = !fresh && pager.top_line == before.bottom_line &&
                         int{before.bottom_line} < int{pager.line_count} - WindowRows;
  const std::size_t start = continued ? before.text_pos : LineStart(pager, pager.top_line);
  const std::size_t end = pager.text_pos < pager.text_end ? pager.text_pos : pager.text_end;

  std::vector<Line> page;
  std::size_t from = start;
  for (std::size_t at = start; at < end; ++at) {
    if (pager.buffer[at] != CarriageReturn) continue;
    page.push_back({from, at});
    // The next piece starts after the CR and its LF; the extra step below, with the loop's own,
    // brings the scan to the same byte.
    from = at + 2;
    ++at;
  }
  // What is left without a CR is the last line of the text or one that the page's end cuts off.
  if (from < end) page.push_back({from, end});
  if (fresh) page_.clear();
  for (const Line& line : page) {
    // An empty piece that is no line's start is no line: the end of one already said.
    const bool line_start = line.start == TextStart ||
                            (line.start >= 2 && pager.buffer[line.start - 2] == CarriageReturn);
    if (line.start == line.end && !line_start) continue;
    bool said = false;
    // Both ends have to match: a line that was cut off before and now reaches further is given
    // again. After a scroll of one line the pieces that stayed whole match, and the new one is
    // left to say.
    for (const Line& old : page_) said = said || (old.start == line.start && old.end == line.end);
    if (!said) out->push_back(LineText(pager, line.start, line.end));
  }
  // Replaced only after the comparison, and with the full page, including lines that were not
  // repeated.
  page_ = std::move(page);
  out->push_back(PagerStatus(pager));
}

// Reports events by comparing the game's variables with those in last_. A fresh game returns at
// once, since last_ then belongs to another screen. For a miss, with the enemy at column 200, the
// missile must have been last seen beyond column 225.
void ScreenWords::FollowGame(const ReaderMoment& now, bool fresh, std::vector<std::string>* out) {
  if (fresh) return;
  const view::ReaderView& reader = now.reader;
  // True only at the step from zero to not zero, so a flag that stays set is reported once.
  const auto rose = [&](const char* name) {
    return Variable(reader, name) != 0 && Variable(last_, name) == 0;
  };
  if (rose("EnemyMissileLive")) out->push_back("enemy fires");
  // The player's missile that ends past the enemy's far side went by it.
  if (Variable(last_, "PlayerMissileLive") && !Variable(reader, "PlayerMissileLive") &&
      Variable(last_, "PlayerMissileCol") > Variable(reader, "EnemyCol") + EnemyWidth + 2)
    out->push_back("missed");
  // A hit that also destroys the enemy is left to the outcome below, so that it is not announced
  // as needing another.
  if (rose("EnemyHit") && !Variable(reader, "EnemyDestroyed"))
    out->push_back("enemy hit: once more destroys it");
  // The outcome is told when it changes, so a second ship going down later gets its own line; a
  // change to Playing has no line and says nothing.
  const GameOutcome outcome = OutcomeOf(reader);
  if (outcome != OutcomeOf(last_)) {
    if (const char* line = OutcomeLine(outcome)) out->push_back(line);
  }
}

}  // namespace hosts
