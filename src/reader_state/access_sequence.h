// The five letter keys that, typed in order at the menu, open the hidden game.
#pragma once

#include <cstdint>

namespace kesh {

// V, I, R, U, S by scan code: case and shift keys make no difference.
constexpr std::uint8_t AccessSequence[5] = {0x2F, 0x17, 0x13, 0x16, 0x1F};

// Key 1 also takes the user from the game's briefing back to the menu.
constexpr std::uint8_t BriefingExitKey = AccessSequence[0];

}  // namespace kesh
