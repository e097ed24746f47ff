#include <cstdlib>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/window/window_host.h"
#include "hosts/window/window_session.h"

namespace app {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool WindowAvailable() {
  return (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) && hosts::DisplayAvailable();
}

int RunInWindow(const Options& options, std::string* error) {
  hosts::WindowRequest request;
  request.record_file = options.record_file;
  request.vga_present = !options.no_vga;
  request.conveniences = options.conveniences;
  request.run_program = RunProgram;
  const hosts::WindowEnd end = hosts::RunWindowSession(request);
  // Ended by a signal from outside: end the same way, now that the record is whole
  // and the window closed.
  if (end.signal != 0) hosts::Reraise(end.signal);
  *error = end.error;
  return end.status;
}

}  // namespace app
