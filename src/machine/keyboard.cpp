// The keyboard controller's latch and the BIOS key queue that its interrupt fills.
#include "machine/state.h"

namespace machine {
namespace detail {

KeyboardState Keyboard;

void ResetKeyboard() {
  Keyboard = KeyboardState{};
}

}  // namespace detail

using detail::Keyboard;

namespace {

bool KeyboardInterruptDelivered() {
  return detail::Cpu.interrupts_enabled && (detail::Cpu.interrupt_mask & KeyboardLineBit) == 0;
}

// Shift, Ctrl, Alt and the three locks change the BIOS's shift state; they never
// enter its queue.
bool IsShiftKey(std::uint8_t make_code) {
  return make_code == 0x2A || make_code == 0x36 || make_code == 0x1D || make_code == 0x38 ||
         make_code == 0x3A || make_code == 0x45 || make_code == 0x46;
}

}  // namespace

void KeyPress(std::uint8_t make_code, std::uint8_t character) {
  make_code &= 0x7F;
  Keyboard.latch = make_code;
  if (!KeyboardInterruptDelivered() || IsShiftKey(make_code)) return;
  // A full queue drops the key, as the BIOS does (it would beep).
  if (Keyboard.count == KeyQueueCapacity) return;
  Keyboard.queue[(Keyboard.head + Keyboard.count) % KeyQueueCapacity] = {make_code, character};
  ++Keyboard.count;
}

void KeyRelease(std::uint8_t make_code) {
  Keyboard.latch = (make_code & 0x7F) | 0x80;
}

std::uint8_t ReadKey() {
  while (Keyboard.count == 0) detail::RequireHost().AwaitKey();
  QueuedKey key = Keyboard.queue[Keyboard.head];
  Keyboard.head = (Keyboard.head + 1) % KeyQueueCapacity;
  --Keyboard.count;
  return key.scan_code;
}

bool KeyAvailable() {
  return Keyboard.count != 0;
}

std::uint8_t ReadScanPort() {
  return Keyboard.latch;
}

std::uint8_t Latch() {
  return Keyboard.latch;
}

std::size_t QueuedKeys(QueuedKey* out, std::size_t max) {
  std::size_t n = Keyboard.count < max ? Keyboard.count : max;
  for (std::size_t i = 0; i < n; ++i)
    out[i] = Keyboard.queue[(Keyboard.head + i) % KeyQueueCapacity];
  return n;
}

}  // namespace machine
