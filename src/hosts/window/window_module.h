// The window host as a module that the program loads only when it opens a window,
// so that SDL and the libraries it brings are loaded then and never otherwise. The
// module uses the program's own machine and host toolkit, which the program keeps
// whole and visible to it.
#pragma once

#include <string>

#include "hosts/common/conveniences.h"
#include "machine/host.h"

namespace hosts {

// Bumped whenever what follows changes, so that a module from another build is
// refused rather than trusted.
constexpr int WindowModuleVersion = 2;

// The module's file, found beside the program (as in the build folder) or in the
// library folder where it is installed.
constexpr const char* WindowModuleFile = "kesh-window.so";
constexpr const char* WindowModuleEntry = "KeshWindowModule";

struct WindowRequest {
  std::string record_file;  // empty: no record
  bool vga_present = true;
  Conveniences conveniences;
  // Runs the program on the host until it ends; its exit status.
  int (*run_program)(machine::Host& host, bool vga_present) = nullptr;
};

struct WindowEnd {
  int status = 0;
  int signal = 0;     // the signal that ended the session, to end the process with
  std::string error;  // one line, or empty
};

struct WindowModule {
  int version;
  // Whether SDL can open a display here.
  bool (*display_available)();
  // One reading session in a window, from the record file to the closed window.
  WindowEnd (*run)(const WindowRequest& request);
};

}  // namespace hosts

// What the module exports: its table, by the name WindowModuleEntry.
extern "C" const hosts::WindowModule* KeshWindowModule();
