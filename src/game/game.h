// The hidden game: the briefing, the duel in mode 13h, and the way out.
#pragma once

#include <cstdint>

#include "reader_state/handover.h"

namespace kesh {

// Entered when the access sequence completes; hands over to the shell or the reward.
Handover RunGame();

// One pass of the frame loop; true when the keyboard controller held Esc, which
// ends the game before anything of the frame is done.
bool GameFrame();

void MapKey(std::uint8_t code);
void PlayerFire();

}  // namespace kesh
