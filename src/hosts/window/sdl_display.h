// The window and what draws in it. SDL stays in the window host's files.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/common/conveniences.h"
#include "hosts/window/full_screen.h"
#include "hosts/window/painter.h"

namespace hosts {

// Starts SDL's video subsystem on a driver that shows windows on a screen; false,
// with SDL stopped again, when there is none. When no desktop answers, SDL would
// fall back to its offscreen driver, whose windows nobody sees; that counts as no
// display unless the user asked for it in SDL_VIDEODRIVER.
bool StartVideo(std::string* why);

// SDL's video subsystem for as long as the object lives.
class SdlVideo {
 public:
  SdlVideo();  // throws std::runtime_error with SDL's reason
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

class SdlDisplay {
 public:
  SdlDisplay(const std::string& title, Scale scale);  // throws std::runtime_error
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  Painter& GetPainter() { return *painter_; }
  const Painter& GetPainter() const { return *painter_; }
  void ToggleFullscreen();
  // At each presentation and move, for a full screen the manager placed amiss.
  void SettleFullScreen();
  void SetTitle(const std::string& title);
  SDL_Window* Window() const { return window_.get(); }

 private:
  struct Deleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  std::unique_ptr<SDL_Window, Deleter> window_;
  std::unique_ptr<FullScreen> full_screen_;
  std::unique_ptr<Painter> painter_;
};

}  // namespace hosts
