// The menu shell: start-up, the menu's key loop, the access sequence and the exit.
#pragma once

#include <cstdint>

#include "reader_state/handover.h"

namespace kesh {

// The start point: text mode, hidden cursor, then the menu. Hands over to the game
// when the access sequence completes; Esc ends the program from inside.
Handover StartShell();

// Paints the whole menu and runs its key loop; after an article it paints again.
Handover ShowMenu();

void OpenCurrentItem();

// One step of the access sequence; true when the sequence has just completed.
bool AdvanceSequence(std::uint8_t scan_code);

}  // namespace kesh
