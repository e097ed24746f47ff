// Power-on, the attached host, and the program's exit.
#include <stdexcept>

#include "machine/state.h"

namespace machine {
namespace detail {

Host* CurrentHost = nullptr;

Host& RequireHost() {
  if (CurrentHost == nullptr) throw std::logic_error("the machine waits but no host is attached");
  return *CurrentHost;
}

}  // namespace detail

void AttachHost(Host* host) {
  detail::CurrentHost = host;
}

void PowerOn() {
  const bool vga = detail::Video.vga_present;
  detail::ResetVideo();
  detail::Video.vga_present = vga;
  detail::ResetKeyboard();
  // The default mask B8h has bit 1 clear, so key presses reach the queue.
  detail::Cpu = detail::CpuState{};
  detail::RefreshCount = 0;
  detail::CloseAllFiles();
}

void ExitProgram(std::uint8_t return_code) {
  // Files close first because nothing after the exit runs: ProgramExited never returns.
  detail::CloseAllFiles();
  const ProgramEnd end{return_code, true};
  if (detail::CurrentHost != nullptr) detail::CurrentHost->ProgramExited(end);
  // Reached only with no host attached; the end then unwinds straight to whoever started the run.
  throw end;
}

}  // namespace machine
