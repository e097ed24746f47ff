/*
 * Turns the ending signals into a number the session reads between its steps: the handler just
 * stores it, and the wait's mask decides when the handler may run.
 */
#include "hosts/window/window_signals.h"

#include <SDL_hints.h>
#include <poll.h>

namespace hosts {
namespace {

constexpr int EndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t end_signal = 0;

void OnEnd(int signal) {
  if (end_signal == 0) end_signal = signal;
}

}  // namespace

WindowSignals::WindowSignals() {
  end_signal = 0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sigset_t ending;
  sigemptyset(&ending);
  for (int i = 0; i < 3; ++i) {
    struct sigaction action {};
    action.sa_handler = OnEnd;
    sigfillset(&action.sa_mask);
    ::sigaction(EndingSignals[i], &action, &previous_[i]);
    sigaddset(&ending, EndingSignals[i]);
  }
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous_mask_);
  // The caller's own mask less these three, so whatever else it blocked stays blocked during a
  // wait.
  wait_mask_ = previous_mask_;
  for (int signal : EndingSignals) sigdelset(&wait_mask_, signal);
}

WindowSignals::~WindowSignals() {
  // Handlers go back before the mask, so a signal still pending meets the previous action once
  // unblocked.
  for (int i = 0; i < 3; ++i) ::sigaction(EndingSignals[i], &previous_[i], nullptr);
  ::pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

// ppoll swaps the mask and sleeps in one step, so a signal already pending ends the wait at once:
// -1, hence true.
bool WindowSignals::Wait(int fd, const timespec* timeout) const {
  pollfd input{fd, POLLIN, 0};
  // Anything but a quiet timeout (input, a hang-up, a signal) may leave events to take.
  return ::ppoll(&input, 1, timeout, &wait_mask_) != 0;
}

int WindowSignals::EndSignal() const {
  return end_signal;
}

}  // namespace hosts
