// kesh in a browser: the page loads this and the reader runs until its own exit.
// Each machine the page starts is a new instance of this module.
#include <emscripten.h>

#include <string>

#include "app/run_program.h"
#include "hosts/common/session_script.h"
#include "hosts/web/web_host.h"

namespace {

// Kept past the run, so that the page can still ask for the session at its end.
hosts::SessionRecord Record;

}  // namespace

// The session so far as a script for `kesh --headless`.
extern "C" EMSCRIPTEN_KEEPALIVE const char* KeshSessionScript() {
  static std::string script;
  script = Record.Script(machine::Refreshes());
  return script.c_str();
}

int main() {
  hosts::WebHost host(hosts::PageConveniences(), &Record);
  return app::RunProgram(host, hosts::PageWantsVga());
}
