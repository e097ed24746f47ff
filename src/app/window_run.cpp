#include <cstdlib>
#include <string>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/modules/program_module.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/window/window_module.h"

namespace app {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The window module, loaded at the first need and kept; null with the reason when
// there is none to load.
const hosts::WindowModule* WindowModule(std::string* why) {
  static std::string problem;
  static const hosts::WindowModule* module = hosts::LoadModule<hosts::WindowModule>(
      hosts::WindowModuleFile, hosts::WindowModuleEntry, hosts::WindowModuleVersion, &problem);
  if (module == nullptr && why != nullptr) *why = "cannot load the window host: " + problem;
  return module;
}

}  // namespace

bool WindowAvailable() {
  // SDL is loaded only when the environment names a desktop.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
  const hosts::WindowModule* module = WindowModule(nullptr);
  return module != nullptr && module->display_available();
}

int RunInWindow(const Options& options, std::string* error) {
  const hosts::WindowModule* module = WindowModule(error);
  if (module == nullptr) {
    *error = "kesh: " + *error;
    return 1;
  }
  hosts::WindowRequest request;
  request.record_file = options.record_file;
  request.vga_present = !options.no_vga;
  request.conveniences = options.conveniences;
  request.run_program = RunProgram;
  const hosts::WindowEnd end = module->run(request);
  // Ended by a signal from outside: end the same way, now that the record is whole
  // and the window closed.
  if (end.signal != 0) hosts::Reraise(end.signal);
  *error = end.error;
  return end.status;
}

}  // namespace app
