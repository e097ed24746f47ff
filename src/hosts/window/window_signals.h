// SIGTERM, SIGHUP and SIGINT end a window session as they end any program, but
// between two steps of the program, so that the record is finished and the window
// closed first: they are blocked except while the host sleeps, and the first that
// came is kept. SDL is told to leave them alone.
#pragma once

#include <signal.h>
#include <time.h>

namespace hosts {

class WindowSignals {
 public:
  WindowSignals();  // before SDL starts, so that its threads never take them
  ~WindowSignals();
  WindowSignals(const WindowSignals&) = delete;
  WindowSignals& operator=(const WindowSignals&) = delete;

  // Sleeps until `fd` (none when negative) has input or hangs up, `timeout` passes
  // (null: never) or one of the signals comes. False when the time passed with nothing
  // else.
  bool Wait(int fd, const timespec* timeout) const;

  // Runs `wait` with the signals let in; for a wait of SDL's own, which comes back
  // only at its next event.
  template <typename Wait>
  void Letting(Wait wait) const {
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, &wait_mask_, &blocked);
    wait();
    ::pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
  }

  // The first of the signals that came, or 0.
  int EndSignal() const;

 private:
  sigset_t previous_mask_;
  sigset_t wait_mask_;
  struct sigaction previous_[3];
};

}  // namespace hosts
