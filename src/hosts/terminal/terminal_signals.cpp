#include "hosts/terminal/terminal_signals.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace hosts {
namespace {

// Faults of the program itself: they cannot wait, so their handler puts the terminal
// back at once.
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGQUIT};
// Signals from outside whose default action ends the process: taken between two
// steps of the program, which then ends the way the signal would have ended it.
constexpr int FixedEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGUSR1,  SIGUSR2,
                                      SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,  SIGVTALRM,
                                      SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

// Shared with the handlers, so plain globals of async-signal-safe kinds.
volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t stop_came = 0;
volatile std::sig_atomic_t continue_came = 0;
volatile std::sig_atomic_t resize_came = 0;
int tty = -1;
termios tty_modes;
bool have_tty_modes = false;
// Made as large as the strings it is given, never cut; a buffer that was replaced is
// kept until the handlers go, since a crash may be reading it.
char* volatile restore_bytes = nullptr;
volatile std::sig_atomic_t restore_length = 0;
std::vector<std::unique_ptr<char[]>> restore_buffers;
std::size_t restore_capacity = 0;
struct sigaction previous[NSIG];
bool installed[NSIG];
sigset_t previous_mask;
sigset_t wait_mask;
stack_t previous_stack;
bool own_stack = false;
alignas(16) char crash_stack[64 * 1024];

void OnEnd(int signal) {
  if (end_signal == 0) end_signal = signal;
}
void OnStop(int) {
  stop_came = 1;
}
void OnContinue(int) {
  continue_came = 1;
}
void OnResize(int) {
  resize_came = 1;
}

void OnCrash(int signal) {
  if (tty >= 0) {
    const char* bytes = restore_bytes;
    long left = bytes != nullptr ? restore_length : 0;
    while (left > 0) {
      const ssize_t n = ::write(tty, bytes, static_cast<std::size_t>(left));
      if (n <= 0) break;
      bytes += n;
      left -= n;
    }
    if (have_tty_modes) ::tcsetattr(tty, TCSANOW, &tty_modes);
  }
  // Whoever handled the signal before (the default action, a sanitizer) takes it on.
  ::sigaction(signal, &previous[signal], nullptr);
  ::raise(signal);
}

// A signal that came in ignored stays ignored, as whoever started us asked (nohup,
// a shell's trap ''); it could not end the process anyway. One call per signal at
// every start: the old action comes back from the call that sets ours, and an
// ignored one is put back, with the signal blocked meanwhile so that none is taken
// by our handler in between.
bool Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  if (::sigaction(signal, &action, &previous[signal]) != 0) return false;
  if (previous[signal].sa_handler == SIG_IGN) {
    ::sigaction(signal, &previous[signal], nullptr);
    return false;
  }
  installed[signal] = true;
  return true;
}

std::vector<int> EndingSignals() {
  std::vector<int> signals(std::begin(FixedEndingSignals), std::end(FixedEndingSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

}  // namespace

TerminalSignals::TerminalSignals(int tty_fd) {
  end_signal = 0;
  stop_came = 0;
  continue_came = 0;
  resize_came = 0;
  restore_length = 0;
  tty = tty_fd;
  have_tty_modes = ::tcgetattr(tty_fd, &tty_modes) == 0;
  std::fill(std::begin(installed), std::end(installed), false);

  // A crash by stack overflow needs a stack of its own to restore the terminal from.
  if (::sigaltstack(nullptr, &previous_stack) == 0 && (previous_stack.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof crash_stack;
    own_stack = ::sigaltstack(&stack, nullptr) == 0;
  }
  // Blocked while the handlers go in, SIGQUIT too, which comes from outside though
  // it is handled as a crash.
  const std::vector<int> ending = EndingSignals();
  sigset_t installing;
  sigemptyset(&installing);
  for (int signal : ending) sigaddset(&installing, signal);
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGQUIT}) sigaddset(&installing, signal);
  ::sigprocmask(SIG_BLOCK, &installing, &previous_mask);
  sigset_t waited;
  sigemptyset(&waited);
  for (int signal : ending) {
    if (Install(signal, OnEnd, 0)) sigaddset(&waited, signal);
  }
  if (Install(SIGTSTP, OnStop, 0)) sigaddset(&waited, SIGTSTP);
  Install(SIGCONT, OnContinue, 0);
  sigaddset(&waited, SIGCONT);
  Install(SIGWINCH, OnResize, 0);
  sigaddset(&waited, SIGWINCH);
  for (int signal : CrashSignals) Install(signal, OnCrash, SA_ONSTACK);

  // The waited signals stay blocked between waits; the others are as they came.
  sigset_t blocked = previous_mask;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&waited, signal) == 1) sigaddset(&blocked, signal);
  }
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
  wait_mask = previous_mask;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&waited, signal) == 1) sigdelset(&wait_mask, signal);
  }
}

TerminalSignals::~TerminalSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (installed[signal]) ::sigaction(signal, &previous[signal], nullptr);
    installed[signal] = false;
  }
  ::sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  if (own_stack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    own_stack = false;
  }
  tty = -1;
  restore_length = 0;
  restore_bytes = nullptr;
  restore_buffers.clear();
  restore_capacity = 0;
}

void TerminalSignals::SetRestoreBytes(const std::string& bytes) {
  restore_length = 0;
  if (bytes.size() > restore_capacity) {
    restore_buffers.push_back(std::make_unique<char[]>(bytes.size()));
    restore_capacity = bytes.size();
    restore_bytes = restore_buffers.back().get();
  }
  std::memcpy(restore_bytes, bytes.data(), bytes.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the bytes are there before the length
  restore_length = static_cast<std::sig_atomic_t>(bytes.size());
}

TerminalSignals::Woken TerminalSignals::Wait(int fd, const timespec* timeout) {
  pollfd input{fd, POLLIN, 0};
  const int n = ::ppoll(&input, 1, timeout, &wait_mask);
  if (n > 0)
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ? Woken::HungUp : Woken::Input;
  if (n == 0) return Woken::Timeout;
  return Woken::Signal;
}

void TerminalSignals::Collect() {
  sigset_t blocked;
  ::sigprocmask(SIG_SETMASK, &wait_mask, &blocked);
  ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

int TerminalSignals::EndSignal() const {
  return end_signal;
}

bool TerminalSignals::Handles(int signal) const {
  return signal > 0 && signal < NSIG && installed[signal];
}

bool TerminalSignals::TakeStop() {
  const bool came = stop_came != 0;
  stop_came = 0;
  return came;
}

bool TerminalSignals::TakeContinue() {
  const bool came = continue_came != 0;
  continue_came = 0;
  return came;
}

bool TerminalSignals::TakeResize() {
  const bool came = resize_came != 0;
  resize_came = 0;
  return came;
}

void TerminalSignals::StopHere() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  struct sigaction ours;
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the process stops here until continued
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  // The SIGCONT that woke us asks for the redraw that follows anyway.
  sigset_t cont;
  sigemptyset(&cont);
  sigaddset(&cont, SIGCONT);
  const timespec now{0, 0};
  while (::sigtimedwait(&cont, nullptr, &now) > 0) {
  }
  continue_came = 0;
}

BackgroundRestore::BackgroundRestore() : previous_(std::signal(SIGTTOU, SIG_IGN)) {}

BackgroundRestore::~BackgroundRestore() {
  std::signal(SIGTTOU, previous_);
}

void Reraise(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace hosts
