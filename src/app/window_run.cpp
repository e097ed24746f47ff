#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/interactive.h"
#include "app/run_program.h"
#include "hosts/terminal/terminal_signals.h"
#include "hosts/window/window_module.h"

namespace app {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string self(path, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

// The window module, loaded at the first need and kept; null with the reason when
// there is none to load.
const hosts::WindowModule* WindowModule(std::string* why) {
  static const hosts::WindowModule* module = nullptr;
  static std::string problem;
  static bool tried = false;
  if (!tried) {
    tried = true;
    const std::string folder = ProgramFolder();
    void* library = nullptr;
    problem = std::string(hosts::WindowModuleFile) + " is neither beside the program nor in " +
              folder + "/" + KESH_WINDOW_MODULE_FROM_PROGRAM;
    for (const std::string& place : {folder, folder + "/" + KESH_WINDOW_MODULE_FROM_PROGRAM}) {
      const std::string file = place + "/" + hosts::WindowModuleFile;
      if (::access(file.c_str(), F_OK) != 0) continue;
      library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (library != nullptr) break;
      problem = ::dlerror();
    }
    using Entry = const hosts::WindowModule* (*)();
    const auto entry = library != nullptr
                           ? reinterpret_cast<Entry>(::dlsym(library, hosts::WindowModuleEntry))
                           : nullptr;
    const hosts::WindowModule* found = entry != nullptr ? entry() : nullptr;
    if (found != nullptr && found->version == hosts::WindowModuleVersion) {
      module = found;
    } else if (library != nullptr) {
      problem = std::string(hosts::WindowModuleFile) + " is of another build";
    }
  }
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
