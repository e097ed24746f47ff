// Sleeping until the desktop has something for the window. SDL's own wait sends a
// wake-up message to the window over a second connection for every event it queues
// while it waits, the close request's included; that message can reach the X server
// after the window is gone, and the error that comes back ends the program when SDL
// closes that connection. So the host sleeps on the display's connection itself and
// takes SDL's events without waiting, which sends nothing.
#pragma once

#include <SDL.h>

#include <chrono>
#include <optional>

#include "hosts/window/window_signals.h"

namespace hosts {

class DisplayWait {
 public:
  using Clock = std::chrono::steady_clock;

  // On X, a held key's repeats are left out from then on (see x_repeats.h).
  DisplayWait(SDL_Window* window, const WindowSignals& signals);

  // Returns once SDL holds events, the connection has input or has hung up, `until`
  // has come (never without it), or one of the ending signals came. The caller has
  // taken SDL's events since it last drew, so that nothing the library already read
  // waits in its queue while we sleep on the connection. Says whether the desktop may
  // have sent something: false when the time came with the connection quiet, and
  // there is then nothing to take.
  bool Wait(std::optional<Clock::time_point> until);

  // In play, where keys reach the program only at a refresh: sleeps until `until` or
  // an ending signal without watching an X connection, then reads it once and says
  // whether it had anything. A held key's repeats, and what SDL sends and hears back
  // for each, then wake nothing between refreshes. Elsewhere it is Wait.
  bool WaitForTime(Clock::time_point until);

  // The connection's file descriptor, or -1 for a desktop that shows none; SDL's own
  // wait serves there.
  int Connection() const { return fd_; }

  // After drawing: whether the library read events that SDL has yet to take. A
  // drawing that `awaited_answer` may have left more on the connection, which one
  // read tells on X (SDL's pumping would read it several times); one that only sent
  // read nothing, and what came waits on the connection. Elsewhere it is assumed.
  bool LibraryHoldsEvents(bool awaited_answer) const;

 private:
  int fd_ = -1;
  void* x_display_ = nullptr;  // an X display's Display, when the window is on one
  const WindowSignals& signals_;
};

}  // namespace hosts
