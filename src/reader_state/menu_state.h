// The menu's selection, kept for the whole run.
#pragma once

#include <cstdint>

#include "data/menu_shape.h"

namespace kesh {

struct MenuStateRecord {
  std::uint8_t CurrentCategory;             // 1 to 5
  std::uint8_t CurrentItem[CategoryCount];  // per category, 1 to 7
  std::uint8_t SequenceProgress;            // keys of the access sequence typed so far, 0 to 4
};
static_assert(sizeof(MenuStateRecord) == 7);

extern MenuStateRecord MenuState;

// The record as the program is loaded: 01h 01h 01h 01h 01h 01h 00h.
constexpr MenuStateRecord InitialMenuState = {1, {1, 1, 1, 1, 1}, 0};

}  // namespace kesh
