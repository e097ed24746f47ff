// The processor's interrupt flag and the interrupt controller's mask register.
#include "machine/state.h"

namespace machine {
namespace detail {
CpuState Cpu;
}

void DisableInterrupts() {
  detail::Cpu.interrupts_enabled = false;
}
void EnableInterrupts() {
  detail::Cpu.interrupts_enabled = true;
}
std::uint8_t ReadInterruptMask() {
  return detail::Cpu.interrupt_mask;
}
void WriteInterruptMask(std::uint8_t mask) {
  detail::Cpu.interrupt_mask = mask;
}
bool InterruptsEnabled() {
  return detail::Cpu.interrupts_enabled;
}
bool KeyboardMasked() {
  return (detail::Cpu.interrupt_mask & KeyboardLineBit) != 0;
}

}  // namespace machine
