// The headless run behind --headless: script in, snapshots and status out.
#pragma once

#include <string>

namespace app {

struct HeadlessRequest {
  std::string script;    // the script's text
  std::string snap_dir;  // may be empty
  bool vga_present = true;
};

// Parses the script and runs it; returns the exit status. Messages go to `error`:
// a malformed or over-long script, or a snapshot folder that cannot be made or
// written in (status 2, before anything runs), a script that ended while the program
// waited (status 3), a snapshot that could not be written during the run (status 4).
constexpr int SnapshotFailedStatus = 4;

int RunHeadless(HeadlessRequest request, std::string* error);

}  // namespace app
