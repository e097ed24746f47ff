#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "app/interactive.h"
#include "app/quoted.h"
#include "app/run_program.h"
#include "hosts/common/session_script.h"
#include "hosts/terminal/plain_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {
namespace {

struct TerminalEnd {
  int status = 0;
  int signal = 0;  // the signal from outside that ended the run, or 0
  std::uint64_t refreshes = 0;
};

// Runs the program on the host, which is gone (the terminal given back) on return.
template <typename Host>
TerminalEnd RunOn(std::unique_ptr<Host> host, bool vga_present, std::string* error) {
  TerminalEnd end;
  end.status = RunProgram(*host, vga_present);
  end.signal = host->EndSignal();
  end.refreshes = host->FinalRefreshes();
  if (host->TerminalGone()) *error = "kesh: the terminal went away";
  host.reset();
  return end;
}

}  // namespace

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
  TerminalEnd end;
  if (options.plain) {
    hosts::PlainOptions plain;
    plain.conveniences = options.conveniences;
    plain.record = record_file ? &record : nullptr;
    std::unique_ptr<hosts::PlainHost> host = hosts::PlainHost::Open(plain, error);
    if (!host) return 1;
    // The plain terminal shows no picture, so nothing keeps the game from being
    // played there by its words: its machine has a VGA unless --no-vga says not.
    end = RunOn(std::move(host), !options.no_vga, error);
  } else {
    hosts::TerminalOptions terminal;
    terminal.graphics = options.terminal_graphics;
    terminal.conveniences = options.conveniences;
    terminal.vga_allowed = !options.no_vga;
    terminal.record = record_file ? &record : nullptr;
    std::unique_ptr<hosts::TerminalHost> host = hosts::TerminalHost::Open(terminal, error);
    if (!host) return 1;
    // A terminal is a VGA only where it shows pictures and reports key releases; any
    // other shows text only, so the display check finds no VGA. The host tells the
    // machine once the terminal has answered.
    end = RunOn(std::move(host), false, error);
  }
  if (record_file) {
    *record_file << record.Script(end.refreshes);
    record_file->close();
    if (!*record_file && end.signal == 0) {
      *error = "kesh: cannot write the record " + Quoted(options.record_file) + ": " +
               std::strerror(errno);
      return end.status == 0 ? 1 : end.status;
    }
  }
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (end.signal != 0) hosts::Reraise(end.signal);
  return end.status;
}

}  // namespace app
