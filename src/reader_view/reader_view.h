// What a host may know of the reader, as plain data copied out of it: the screen it
// is on, the menu's selection, the pager's lines and the game's variables. Hosts read
// the reader through this alone, never its own variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/menu_shape.h"

namespace view {

enum class Screen : std::uint8_t { Menu, Pager, Briefing, Game, Reward };

struct MenuSelection {
  std::uint8_t category;                   // 1 to 5
  std::uint8_t item[kesh::CategoryCount];  // per category, 1 to 7
  std::uint8_t sequence_progress;          // keys of the access sequence typed, 0 to 4
};

// Set while an article or the reward text is paged.
struct PagerLines {
  bool paging;
  std::uint16_t line_count;
  std::uint16_t top_line;
  std::uint16_t bottom_line;
  std::uint16_t text_pos;
  std::uint32_t char_budget;
  // The TextBuffer being paged (its line count, then its text from offset 2) and the
  // offset one past its text; to be read only while `paging`.
  const std::uint8_t* buffer;
  std::size_t text_end;
};

// The game's variables in the reader's order, by their names.
struct GameVariable {
  const char* name;
  std::uint16_t value;
};
constexpr int GameVariableCount = 18;

struct ReaderView {
  Screen screen;
  MenuSelection menu;
  PagerLines pager;
  GameVariable game[GameVariableCount];
};

// The reader as it is at this moment.
ReaderView Current();

// The game variable of that name, 0 for a name the game does not have.
std::uint16_t GameValue(const ReaderView& reader, std::string_view name);

// "menu", "pager", "briefing", "game" or "reward".
const char* ScreenName(Screen screen);

}  // namespace view
