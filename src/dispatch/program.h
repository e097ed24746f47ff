// The reader as one program: its load and its single line of control.
#pragma once

namespace kesh {

// Gives every static of the reader its value from the program file: the menu's
// selection, a zeroed article buffer, the reward block in its stored form.
void LoadProgram();

// Runs from StartShell until the program exits; the hand-overs between the shell,
// the game and the reward view go through this one loop, so none of them nests.
[[noreturn]] void RunReader();

}  // namespace kesh
