// What the emulated PC holds besides its two memories, shared by the files of this
// module only.
#pragma once

#include <cstdint>

#include "machine/host.h"

namespace machine::detail {

struct KeyboardState {
  QueuedKey queue[KeyQueueCapacity];
  std::size_t head = 0;  // oldest key
  std::size_t count = 0;
  std::uint8_t latch = 0;
};

struct CpuState {
  bool interrupts_enabled = true;
  std::uint8_t interrupt_mask = 0xB8;  // timer, keyboard and cascade lines open
};

struct VideoState {
  std::uint8_t mode = TextMode;
  std::uint8_t cursor_start = 0x06;
  std::uint8_t cursor_end = 0x07;
  std::uint8_t dac[PaletteBytes] = {};
  bool vga_present = true;
};

extern KeyboardState Keyboard;
extern CpuState Cpu;
extern VideoState Video;
extern Host* CurrentHost;
extern std::uint64_t RefreshCount;

Host& RequireHost();
void ResetKeyboard();
void ResetVideo();
void CloseAllFiles();

}  // namespace machine::detail
