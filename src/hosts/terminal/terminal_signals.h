// The signals that concern a program holding the terminal. Every one from outside
// whose default action ends the process, and those that stop it, are blocked except
// while the host waits, so they are taken between two steps of the program; a crash
// puts the terminal back from the handler itself. A signal that came in ignored stays
// ignored.
#pragma once

#include <ctime>
#include <string>

namespace hosts {

class TerminalSignals {
 public:
  // Saves the terminal modes of `tty_fd` for a crash to restore, then installs the
  // handlers. Only one may exist at a time.
  explicit TerminalSignals(int tty_fd);
  ~TerminalSignals();  // the previous handlers and signal mask again
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // What a crash writes to the terminal before restoring its modes: the bytes that
  // leave the alternate screen, show the cursor and reset colours, all of them
  // however long.
  void SetRestoreBytes(const std::string& bytes);

  enum class Woken { Input, Timeout, Signal, HungUp };
  // Waits until `fd` has input, `timeout` (null: none) has passed, a signal came or
  // the terminal went away.
  Woken Wait(int fd, const timespec* timeout);

  // Lets the signals that came while blocked run their handlers now; a wait that
  // finds input at once does not.
  void Collect();

  // The first signal from outside that would end the process by default (SIGTERM,
  // SIGHUP, SIGINT, SIGUSR1, SIGPIPE, SIGALRM, ...) that came, or 0.
  int EndSignal() const;
  // Whether our handler takes `signal`: false for one that came in ignored.
  bool Handles(int signal) const;
  // Whether a SIGTSTP or a SIGCONT came since the last call.
  bool TakeStop();
  bool TakeContinue();
  // Whether the terminal was resized (SIGWINCH) since the last call.
  bool TakeResize();

  // Stops the process as SIGTSTP does by default and returns once it is continued.
  void StopHere();
};

// While one exists, the terminal can be given back even from the background, as
// when a stop reached the shell first and it took the terminal over, instead of the
// process being stopped by SIGTTOU halfway through.
class BackgroundRestore {
 public:
  BackgroundRestore();
  ~BackgroundRestore();
  BackgroundRestore(const BackgroundRestore&) = delete;
  BackgroundRestore& operator=(const BackgroundRestore&) = delete;

 private:
  void (*previous_)(int);
};

// Ends the process by `signal` with its default action.
[[noreturn]] void Reraise(int signal);

}  // namespace hosts
