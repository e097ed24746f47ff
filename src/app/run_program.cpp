/*
 * Prepares the machine in a fixed order, then runs the reader, whose endless loop is left by the
 * ProgramEnd exception that carries the exit status.
 */
#include "app/run_program.h"

#include "dispatch/program.h"

namespace app {

int RunProgram(machine::Host& host, bool vga_present) {
  machine::SetVgaPresent(vga_present);
  machine::PowerOn();
  machine::AttachHost(&host);
  kesh::LoadProgram();
  int status = 0;
  try {
    kesh::RunReader();
  } catch (const machine::ProgramEnd& end) {
    host.Shutdown(end);
    status = end.status;
  }
  machine::AttachHost(nullptr);
  return status;
}

}  // namespace app
