// Full screen on and off (F11, Alt+Enter). Where a window manager makes windows
// full screen, SDL asks it to. On a bare X server, or under a manager that does not,
// nobody would act on that request while SDL went on drawing for the screen's size;
// there the window itself is made as large as the screen, without a frame, and given
// back its place and size the second time.
#pragma once

#include <SDL.h>

namespace hosts {

class FullScreen {
 public:
  explicit FullScreen(SDL_Window* window);
  void Toggle();

 private:
  SDL_Window* window_;
  bool by_manager_;
  bool on_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};
};

// Whether a window manager runs that makes windows full screen when asked.
bool ManagerMakesFullScreen(SDL_Window* window);

}  // namespace hosts
