#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

#include "app/interactive.h"
#include "app/quoted.h"
#include "app/run_program.h"
#include "hosts/common/session_script.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {

int RunInTerminal(const Options& options, std::string* error) {
  // The record file is opened first, so that a bad name fails before the session.
  // Without one no stream is made: the first stream sets up the C++ library's
  // locales, a cost at every start for nothing.
  std::optional<std::ofstream> record_file;
  if (!options.record_file.empty()) {
    record_file.emplace(options.record_file, std::ios::binary | std::ios::trunc);
    if (!*record_file) {
      *error = "kesh: cannot write the record " + Quoted(options.record_file) + ": " +
               std::strerror(errno);
      return 2;
    }
  }
  hosts::SessionRecord record;
  hosts::TerminalOptions terminal;
  terminal.graphics = options.terminal_graphics;
  terminal.conveniences = options.conveniences;
  terminal.vga_allowed = !options.no_vga;
  terminal.record = record_file ? &record : nullptr;
  terminal.served = options.served;
  terminal.idle_limit = options.idle_limit;
  terminal.session_limit = options.session_limit;
  std::unique_ptr<hosts::TerminalHost> host = hosts::TerminalHost::Open(terminal, error);
  if (!host) return 1;
  // A terminal is a VGA only where it shows pictures and reports key releases; any
  // other shows text only, so the display check finds no VGA. The host tells the
  // machine once the terminal has answered.
  const int status = RunProgram(*host, false);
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
  if (record_file) {
    *record_file << record.Script(refreshes);
    record_file->close();
    if (!*record_file && signal == 0) {
      *error = "kesh: cannot write the record " + Quoted(options.record_file) + ": " +
               std::strerror(errno);
      return status == 0 ? 1 : status;
    }
  }
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (signal != 0) hosts::Reraise(signal);
  return status;
}

}  // namespace app
