#include "app/headless_run.h"

#include "app/run_program.h"
#include "hosts/common/snapshot.h"
#include "hosts/headless/headless_host.h"

namespace app {

int RunHeadless(const HeadlessRequest& request, std::string* error) {
  hosts::ScriptError script_error;
  std::vector<hosts::ScriptToken> tokens = hosts::ParseScript(request.script, &script_error);
  if (!script_error.message.empty()) {
    *error = "kesh: " + script_error.message;
    return 2;
  }
  if (request.snap_dir.empty()) {
    for (const hosts::ScriptToken& token : tokens) {
      if (token.kind == hosts::ScriptToken::Kind::Snap) {
        *error = "kesh: the script takes snapshots (snap:" + token.label +
                 ") but no --snap-dir was given";
        return 2;
      }
    }
  } else if (!hosts::MakeDirectories(request.snap_dir, error)) {
    *error = "kesh: " + *error;
    return 2;
  }

  hosts::HeadlessHost host(std::move(tokens), request.snap_dir);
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
  return status;
}

}  // namespace app
