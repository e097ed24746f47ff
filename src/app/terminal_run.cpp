#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {

int RunInTerminal(const Options&, std::string* error) {
  std::unique_ptr<hosts::TerminalHost> host = hosts::TerminalHost::Open(error);
  if (!host) return 1;
  // A terminal shows text only, so the display check finds no VGA.
  const int status = RunProgram(*host, false);
  const int signal = host->EndSignal();
  host.reset();
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (signal != 0) hosts::Reraise(signal);
  return status;
}

}  // namespace app
