// One run of the reader on the emulated PC, presented by a host.
#pragma once

#include "machine/host.h"

namespace app {

// Powers the machine on, loads the program and runs it until it ends; the host is
// shut down before this returns the run's exit status.
int RunProgram(machine::Host& host, bool vga_present);

}  // namespace app
