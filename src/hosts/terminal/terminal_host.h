// The terminal host: the machine's text screen in this terminal, the terminal's keys
// as PC keys, and real time as the display's refreshes.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "hosts/common/refresh_pacer.h"
#include "machine/host.h"

namespace hosts {

class CursesSession;
class ScreenPainter;
class TerminalSignals;

class TerminalHost : public machine::Host {
 public:
  // Takes over the terminal on standard input and output. Null, with a one-line
  // reason, when there is no terminal to take.
  static std::unique_ptr<TerminalHost> Open(std::string* error);
  ~TerminalHost() override;

  void AwaitKey() override;
  void AwaitRetrace() override;
  void Shutdown(const machine::ProgramEnd& end) override;

  // The signal (SIGTERM, SIGHUP, SIGINT) that ended the run, or 0.
  int EndSignal() const { return end_signal_; }

 private:
  using Clock = std::chrono::steady_clock;

  TerminalHost();
  // Presents, then takes events until some came.
  void Pump();
  // Refreshes go on while the program waits for a key; they are counted as they come.
  void PassDueRefreshes();
  bool TakeInput();
  void TakeSignals();

  std::unique_ptr<TerminalSignals> signals_;
  std::unique_ptr<CursesSession> session_;
  std::unique_ptr<ScreenPainter> painter_;
  RefreshPacer pacer_{Clock::now()};
  int end_signal_ = 0;
};

}  // namespace hosts
