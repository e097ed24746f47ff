// The PC keyboard behind SDL's scancodes: set-1 make codes for the main block, the
// function keys, the cursor block and the keypad, and the character the BIOS stores
// with each key for the shift and lock states it is pressed in.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

namespace hosts {

// 0 for keys a PC keyboard does not have. The cursor block and the keypad's Enter
// and slash send an E0h prefix first; the BIOS reports them with the keypad's own
// make codes, and so do we.
std::uint8_t MakeCode(SDL_Scancode scancode);

// What the BIOS stores with the key: `modifiers` are SDL's shift, Ctrl, Alt, Caps
// Lock and Num Lock states at the press. Caps Lock turns letters to capitals, Num
// Lock the keypad's cursor keys to digits, and Shift swaps each back.
std::uint8_t CharacterFor(SDL_Scancode scancode, std::uint16_t modifiers);

}  // namespace hosts
