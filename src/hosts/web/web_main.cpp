// kesh in a browser: the page loads this and the reader runs until its own exit.
#include "app/run_program.h"
#include "hosts/web/web_host.h"

int main() {
  hosts::WebHost host;
  return app::RunProgram(host, hosts::PageWantsVga());
}
