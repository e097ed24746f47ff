#include <cstdio>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/common/recorder.h"
#include "hosts/terminal/plain_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {
namespace {

struct TerminalEnd {
  int status = 0;
  int signal = 0;  // the signal from outside that ended the run, or 0
  std::uint64_t refreshes = 0;
  hosts::LimitReached limit = hosts::LimitReached::None;  // a served reader's time ran out
};

// Runs the program on the host, which is gone (the terminal given back) on return.
template <typename Host>
TerminalEnd RunOn(std::unique_ptr<Host> host, bool vga_present, std::string* error) {
  TerminalEnd end;
  end.status = RunProgram(*host, vga_present);
  end.signal = host->EndSignal();
  end.refreshes = host->FinalRefreshes();
  if constexpr (requires { host->Limit(); }) end.limit = host->Limit();
  // Where the reading left off could not be kept: said once the terminal is given
  // back, and never a failure of the run.
  if constexpr (requires { host->ResumeNote(); }) *error = host->ResumeNote();
  if (host->TerminalGone()) *error = "kesh: the terminal went away";
  host.reset();
  return end;
}

}  // namespace

int RunInTerminal(const Options& options, std::string* error) {
  // The record file is made first, so that a bad name fails before the session. It
  // grows beside its name as the session goes and takes the name only when whole.
  hosts::Recorder record;
  if (!options.record_file.empty() && !record.Open(options.record_file, error)) {
    *error = "kesh: " + *error;
    return 2;
  }
  TerminalEnd end;
  if (options.plain) {
    hosts::PlainOptions plain;
    plain.conveniences = options.conveniences;
    plain.record = record.IsOpen() ? &record : nullptr;
    std::unique_ptr<hosts::PlainHost> host = hosts::PlainHost::Open(plain, error);
    if (!host) {
      record.Abandon();
      return 1;
    }
    // The plain terminal shows no picture, so nothing keeps the game from being
    // played there by its words: its machine has a VGA unless --no-vga says not.
    end = RunOn(std::move(host), !options.no_vga, error);
  } else {
    hosts::TerminalOptions terminal;
    terminal.graphics = options.terminal_graphics;
    terminal.conveniences = options.conveniences;
    terminal.vga_allowed = !options.no_vga;
    terminal.record = record.IsOpen() ? &record : nullptr;
    terminal.served = options.served;
    terminal.idle_limit = options.idle_limit;
    terminal.session_limit = options.session_limit;
    std::unique_ptr<hosts::TerminalHost> host = hosts::TerminalHost::Open(terminal, error);
    if (!host) {
      record.Abandon();
      return 1;
    }
    // A terminal is a VGA only where it shows pictures and reports key releases; any
    // other shows text only, so the display check finds no VGA. The host tells the
    // machine once the terminal has answered.
    end = RunOn(std::move(host), false, error);
  }
  // Said once the terminal is back, so that it stays on the reader's screen.
  if (end.limit == hosts::LimitReached::Idle) {
    std::fprintf(stderr, "kesh: no key for %s: the reader has ended\n",
                 DurationText(options.idle_limit).c_str());
  } else if (end.limit == hosts::LimitReached::Session) {
    std::fprintf(stderr, "kesh: the session has lasted its %s: the reader has ended\n",
                 DurationText(options.session_limit).c_str());
  }
  // The record is finished however the session ended, a signal from outside too.
  std::string why;
  if (!record.Finish(end.refreshes, &why)) {
    *error += (error->empty() ? "kesh: " : "\nkesh: ") + why;
    if (end.status == 0) end.status = 1;
  }
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (end.signal != 0) {
    if (!error->empty()) std::fprintf(stderr, "%s\n", error->c_str());
    hosts::Reraise(end.signal);
  }
  return end.status;
}

}  // namespace app
