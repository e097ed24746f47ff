// One reading session in a window, from the record file to the closed window.
#pragma once

#include <string>

#include "hosts/common/conveniences.h"
#include "machine/host.h"

namespace hosts {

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

WindowEnd RunWindowSession(const WindowRequest& request);

}  // namespace hosts
