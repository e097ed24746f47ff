#include <cstdio>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/common/recorder.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {

int RunInTerminal(const Options& options, std::string* error) {
  // The record file is made first, so that a bad name fails before the session. It
  // grows beside its name as the session goes and takes the name only when whole.
  hosts::Recorder record;
  if (!options.record_file.empty() && !record.Open(options.record_file, error)) {
    *error = "kesh: " + *error;
    return 2;
  }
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
  int status = RunProgram(*host, false);
  const int signal = host->EndSignal();
  const std::uint64_t refreshes = host->FinalRefreshes();
  const hosts::LimitReached limit = host->Limit();
  if (host->TerminalGone()) *error = "kesh: the terminal went away";
  host.reset();
  // Said once the terminal is back, so that it stays on the reader's screen.
  if (limit == hosts::LimitReached::Idle) {
    std::fprintf(stderr, "kesh: no key for %s: the reader has ended\n",
                 DurationText(options.idle_limit).c_str());
  } else if (limit == hosts::LimitReached::Session) {
    std::fprintf(stderr, "kesh: the session has lasted its %s: the reader has ended\n",
                 DurationText(options.session_limit).c_str());
  }
  // The record is finished however the session ended, a signal from outside too.
  std::string why;
  if (!record.Finish(refreshes, &why)) {
    *error += (error->empty() ? "kesh: " : "\nkesh: ") + why;
    if (status == 0) status = 1;
  }
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (signal != 0) {
    if (!error->empty()) std::fprintf(stderr, "%s\n", error->c_str());
    hosts::Reraise(signal);
  }
  return status;
}

}  // namespace app
