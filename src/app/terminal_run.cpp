#include <fstream>
#include <optional>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/common/session_script.h"
#include "hosts/terminal/plain_host.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/terminal/terminal_signals.h"

namespace app {
namespace {

// The plain terminal shows no picture, so nothing stops the game from being played
// there by its words: its machine has a VGA unless --no-vga says otherwise.
template <typename Host>
int RunHost(Host& host, bool vga_present, const Options& options,
            std::optional<std::ofstream>* record_file, hosts::SessionRecord* record,
            std::string* error) {
  const int status = RunProgram(host, vga_present);
  const int signal = host.EndSignal();
  const std::uint64_t refreshes = host.FinalRefreshes();
  if (*record_file) {
    **record_file << record->Script(refreshes);
    (*record_file)->close();
    if (!**record_file && signal == 0) {
      *error = "kesh: cannot write the record '" + options.record_file + "'";
      return status == 0 ? 1 : status;
    }
  }
  return signal != 0 ? -signal : status;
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
      *error = "kesh: cannot write the record '" + options.record_file + "'";
      return 2;
    }
  }
  hosts::SessionRecord record;
  hosts::SessionRecord* recording = record_file ? &record : nullptr;
  int status = 0;
  if (options.plain) {
    hosts::PlainOptions plain;
    plain.conveniences = options.conveniences;
    plain.record = recording;
    std::unique_ptr<hosts::PlainHost> host = hosts::PlainHost::Open(plain, error);
    if (!host) return 1;
    status = RunHost(*host, !options.no_vga, options, &record_file, &record, error);
  } else {
    hosts::TerminalOptions terminal;
    terminal.graphics = options.terminal_graphics;
    terminal.conveniences = options.conveniences;
    terminal.vga_allowed = !options.no_vga;
    terminal.record = recording;
    std::unique_ptr<hosts::TerminalHost> host = hosts::TerminalHost::Open(terminal, error);
    if (!host) return 1;
    // A terminal is a VGA only where it shows pictures and reports key releases; any
    // other shows text only, so the display check finds no VGA. The host tells the
    // machine once the terminal has answered.
    status = RunHost(*host, false, options, &record_file, &record, error);
  }
  // Ended by a signal from outside: end the same way, now that the terminal is back.
  if (status < 0) hosts::Reraise(-status);
  return status;
}

}  // namespace app
