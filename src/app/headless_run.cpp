/*
 * Drives the reader from a script with no display. The script is parsed and the snapshot folder
 * prepared first, so a bad request ends with status 2 before the program starts. After the run a
 * failed snapshot decides both status and message.
 */
#include "app/headless_run.h"

#include "app/run_program.h"
#include "hosts/common/printable.h"
#include "hosts/files/snapshot.h"
#include "hosts/headless/headless_host.h"

namespace app {

int RunHeadless(HeadlessRequest request, std::string* error) {
  hosts::ScriptError script_error;
  std::optional<hosts::Script> script =
      hosts::Script::Parse(std::move(request.script), &script_error);
  if (!script) {
    *error = "kesh: " + script_error.message;
    return 2;
  }
  // Without a folder the run is still fine as long as no snap: token needs one, and the first
  // label is enough to tell.
  if (request.snap_dir.empty()) {
    if (!script->FirstSnapLabel().empty()) {
      *error =
          "kesh: the script takes snapshots (snap:" + hosts::Printable(script->FirstSnapLabel()) +
          ") but no --snap-dir was given";
      return 2;
    }
  } else if (!hosts::PrepareSnapshotFolder(request.snap_dir, error)) {
    *error = "kesh: " + *error;
    return 2;
  }

  hosts::HeadlessHost host(std::move(*script), request.snap_dir);
  const int status = RunProgram(host, request.vga_present);
  // A snapshot that could not be written fails the run, whatever the program did.
  if (!host.SnapshotError().empty()) {
    *error = "kesh: " + host.SnapshotError();
    return SnapshotFailedStatus;
  }
  if (host.ScriptEnded()) {
    *error = "kesh: script ended";
  } else {
    error->clear();
  }
  // A script that ran out adds only the message; the status is the one RunProgram gave.
  return status;
}

}  // namespace app
