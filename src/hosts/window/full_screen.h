// Full screen on and off (F11, Alt+Enter). Where a window manager makes windows
// full screen, SDL asks it to. On a bare X server, or under a manager that does not,
// nobody would act on that request while SDL went on drawing for the screen's size;
// there the window itself is made as large as the screen, without a frame, and given
// back its place and size the second time. A manager that keeps its title bar on it
// anyway (twm) finds the window moved until the bar is above the screen's top, and
// back where it was after.
#pragma once

#include <SDL.h>

namespace hosts {

class FullScreen {
 public:
  explicit FullScreen(SDL_Window* window);
  void Toggle();
  // At each presentation and move: puts the window's top-left corner where it was
  // asked to go (the screen's, or its own place again), if the manager placed it
  // elsewhere.
  void Settle();

 private:
  // Settle's goal from now on, the window being at `now`.
  void Aim(SDL_Rect target, SDL_Point now);

  SDL_Window* window_;
  bool by_manager_;
  bool on_ = false;
  SDL_Rect windowed_{0, 0, 0, 0};
  SDL_Rect target_{0, 0, 0, 0};  // where the window should be
  SDL_Point asked_{0, 0};        // where the window was last asked to go
  SDL_Point corrected_{0, 0};    // where it was when it was last moved
  int corrections_left_ = 0;
};

// Whether a window manager runs that makes windows full screen when asked.
bool ManagerMakesFullScreen(SDL_Window* window);

}  // namespace hosts
