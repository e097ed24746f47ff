// The window's title in UTF-8. SDL converts it for X to the program's locale, which
// is C here (the reader sets none), and that loses every character past ASCII; so
// on X the title is also set as the UTF-8 text the desktop reads.
#pragma once

#include <SDL.h>

#include <string>

namespace hosts {

void SetWindowTitle(SDL_Window* window, const std::string& title);

}  // namespace hosts
