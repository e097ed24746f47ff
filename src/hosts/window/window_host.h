// The window host: the machine's display in a desktop window, the PC keyboard from
// real key events, and the VGA's 70.086 Hz refresh from a monotonic clock.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/conveniences.h"
#include "hosts/common/refresh_pacer.h"
#include "hosts/window/display_wait.h"
#include "hosts/window/recorder.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/shown_picture.h"
#include "hosts/window/typematic.h"
#include "hosts/window/window_signals.h"
#include "machine/display.h"
#include "machine/host.h"

namespace hosts {

// Whether SDL can open a display here.
bool DisplayAvailable();

class WindowHost : public machine::Host {
 public:
  // Opens the window; throws std::runtime_error when it cannot. `record`, when given,
  // receives every key event the machine gets.
  WindowHost(Recorder* record, const Conveniences& conveniences);

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  // The machine's refresh count when the run ended.
  std::uint64_t FinalRefreshes() const { return final_refreshes_; }
  // The signal that ended the run (SIGTERM, SIGHUP, SIGINT), or 0.
  int EndSignal() const { return signals_.EndSignal(); }

 private:
  using Clock = std::chrono::steady_clock;

  // What the keyboard and the window asked for, in the order they asked. Key events
  // reach the machine only while the program waits, one at a time, so that a key
  // that enters the BIOS queue ends a wait for a key with the rest still to come.
  struct Pending {
    enum class Kind : std::uint8_t { Press, Release, Screenshot, Fullscreen, Close } kind;
    std::uint8_t make_code = 0;
    std::uint8_t character = 0;
  };

  void Present();
  void TakeEvent(const SDL_Event& event);
  void TakeKey(const SDL_KeyboardEvent& key);
  void TakeAllEvents();
  void TakeRepeats(Clock::time_point now);
  void ReleaseAll();
  // Hands pending events to the machine; stops early when a key is queued and
  // `until_key` is set. Throws ProgramEnd for a closed window.
  void Deliver(bool until_key);
  void PassDueRefreshes(Clock::time_point now);
  // Ends the run when one of the ending signals has come.
  void EndOnSignal() const;
  void SaveScreenshot();
  void ShowTitle(const std::string& title, Clock::duration for_how_long);
  void RestoreTitleIfDue(Clock::time_point now);
  // The next moment something happens without an event: a key repeat or the title's
  // return; nothing when nothing will.
  std::optional<Clock::time_point> NextTimer() const;
  // Until the desktop has something for us, or `until` (never without it).
  void Sleep(std::optional<Clock::time_point> until);

  WindowSignals signals_;
  SdlVideo video_;
  SdlDisplay display_;
  DisplayWait wait_;
  ShownPicture shown_;                         // what the window shows now
  std::unique_ptr<machine::Picture> picture_;  // for screenshots
  RefreshPacer pacer_;
  Typematic typematic_;
  std::deque<Pending> pending_;
  std::vector<SDL_Scancode> held_;  // in the order they went down
  Recorder* record_;
  std::uint64_t waits_ = 0;
  bool needs_present_ = false;
  std::optional<Clock::time_point> title_back_at_;
  std::uint64_t final_refreshes_ = 0;
};

}  // namespace hosts
