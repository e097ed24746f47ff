// The terminal host: the machine's text screen in this terminal, the terminal's keys
// as PC keys, and real time as the display's refreshes.
#pragma once

#include <chrono>
#include <memory>
#include <string>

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

  static constexpr std::chrono::nanoseconds RefreshPeriod{1'000'000'000 / 70};

 private:
  using Clock = std::chrono::steady_clock;

  TerminalHost();
  // Presents, then takes events until some came or `deadline` (null: none) passed.
  bool Pump(const Clock::time_point* deadline);
  bool TakeInput();
  void TakeSignals();

  std::unique_ptr<TerminalSignals> signals_;
  std::unique_ptr<CursesSession> session_;
  std::unique_ptr<ScreenPainter> painter_;
  Clock::time_point next_refresh_{};
  int end_signal_ = 0;
};

}  // namespace hosts
