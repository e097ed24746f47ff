// The interactive hosts, each behind one entry point; a host that was not built in
// reports that instead of running.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

// Runs the reader in this terminal; returns the exit status.
int RunInTerminal(const Options& options, std::string* error);

// Whether a desktop is there to open a window on.
bool WindowAvailable();

// Runs the reader in a window; returns the exit status.
int RunInWindow(const Options& options, std::string* error);

}  // namespace app
