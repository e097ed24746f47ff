// The window and what is drawn in it: the machine's picture, scaled by
// PictureLayout, on black. SDL stays in this file and the host's.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "machine/display.h"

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
  explicit SdlDisplay(const std::string& title);  // throws std::runtime_error
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  void Show(const machine::Picture& picture);
  void ToggleFullscreen();
  void SetTitle(const std::string& title);
  std::uint32_t WindowId() const;
  SDL_Window* Window() const { return window_.get(); }

 private:
  struct Deleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  struct SizedTexture {
    std::unique_ptr<SDL_Texture, Deleter> texture;
    int width = 0, height = 0;
  };

  // The texture at exactly this size, made anew when the size changes.
  SDL_Texture* Sized(SizedTexture& sized, int width, int height, int access);

  std::unique_ptr<SDL_Window, Deleter> window_;
  std::unique_ptr<SDL_Renderer, Deleter> renderer_;
  SizedTexture picture_;   // the VGA's pixels
  SizedTexture enlarged_;  // whole-number repeats of them
  bool targets_ = false;
};

}  // namespace hosts
