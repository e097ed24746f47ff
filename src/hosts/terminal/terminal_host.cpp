#include "hosts/terminal/terminal_host.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "hosts/terminal/curses_session.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/screen_painter.h"
#include "hosts/terminal/terminal_signals.h"

namespace hosts {

TerminalHost::TerminalHost() = default;

TerminalHost::~TerminalHost() {
  BackgroundRestore anyway;
  session_.reset();
}

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string* error) {
  if (!::isatty(STDIN_FILENO)) {
    *error = "kesh: standard input is not a terminal";
    return nullptr;
  }
  // Output goes to the terminal even when standard output was sent elsewhere.
  const int out_fd = ::isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
  std::unique_ptr<TerminalHost> host(new TerminalHost);
  // The handlers come first, so that curses leaves those signals to us.
  host->signals_ = std::make_unique<TerminalSignals>(out_fd);
  host->session_ = CursesSession::Open(STDIN_FILENO, out_fd, error);
  if (!host->session_) return nullptr;
  host->signals_->SetRestoreBytes(host->session_->RestoreBytes());
  host->painter_ = std::make_unique<ScreenPainter>(host->session_->palette());
  return host;
}

void TerminalHost::TakeSignals() {
  signals_->Collect();
  if (const int signal = signals_->EndSignal(); signal != 0) {
    end_signal_ = signal;
    throw machine::ProgramEnd{128 + signal, false};
  }
  if (signals_->TakeStop()) {
    {
      BackgroundRestore anyway;
      session_->Leave();
    }
    signals_->StopHere();
    painter_->Repaint();
  }
  // Someone else may have had the terminal while we were stopped.
  if (signals_->TakeContinue()) painter_->Repaint();
}

// One key at a time, as typed: the program answers each before the next, and a
// burst (a paste) waits in the terminal rather than overflowing the BIOS queue.
bool TerminalHost::TakeInput() {
  bool happened = false;
  auto next = [&]() -> std::optional<TerminalInput> {
    std::optional<TerminalInput> input = session_->Read();
    if (input && CursesSession::IsResize(*input)) {
      painter_->Repaint();
      happened = true;
      return std::nullopt;
    }
    return input;
  };
  while (std::optional<TerminalInput> input = next()) {
    const std::vector<PcKey> keys =
        DecodeKeys(*input, next, [this](std::uint32_t code) { return session_->KeyName(code); });
    for (const PcKey& key : keys) {
      machine::KeyPress(key.make_code, key.character);
      machine::KeyRelease(key.make_code);
    }
    if (!keys.empty()) return true;
  }
  return happened;
}

void TerminalHost::Pump() {
  for (;;) {
    TakeSignals();
    PassDueRefreshes();
    painter_->Present();
    if (TakeInput()) return;
    switch (signals_->Wait(STDIN_FILENO, nullptr)) {
      case TerminalSignals::Woken::HungUp:
        // Nobody is left to read or see anything: end as a hangup does.
        end_signal_ = SIGHUP;
        throw machine::ProgramEnd{128 + SIGHUP, false};
      case TerminalSignals::Woken::Timeout:
      case TerminalSignals::Woken::Input:
      case TerminalSignals::Woken::Signal:
        break;
    }
  }
}

void TerminalHost::PassDueRefreshes() {
  const std::uint64_t due = pacer_.Due(Clock::now());
  for (std::uint64_t i = 0; i < due; ++i) machine::RefreshPassed();
  pacer_.Pass(due);
}

void TerminalHost::AwaitKey() {
  Pump();
}

// A terminal is a text display: the display check finds no VGA there, so the program
// never waits for the retrace.
void TerminalHost::AwaitRetrace() {
  std::abort();
}

void TerminalHost::Shutdown(const machine::ProgramEnd&) {
  BackgroundRestore anyway;
  session_.reset();
}

}  // namespace hosts
