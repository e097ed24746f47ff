// The PC that the reader runs on: its memory and the BIOS, DOS and hardware services
// the reader calls. This is the only header the reader includes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/text_screen.h"
#include "machine/scan_codes.h"

namespace machine {

// 80x25 cells of character + attribute.
constexpr std::size_t TextScreenBytes = kesh::ScreenRows * kesh::RowBytes;
constexpr std::size_t FrameSpaceBytes = 65536;
constexpr std::size_t PictureBytes = 64000;  // the shown part of the frame space, 320x200
constexpr std::size_t PaletteBytes = 768;    // 256 DAC entries of red, green, blue

constexpr std::uint8_t TextMode = 0x03;
constexpr std::uint8_t GraphicsMode = 0x13;

// Text memory at B800h: cell (r, c) at 160*r + 2*c, character then attribute.
extern std::uint8_t TextScreen[TextScreenBytes];

// Mode 13h memory at A000h: pixel (r, c) at 320*r + c. Offsets 64,000 and up are
// accepted and never shown.
extern std::uint8_t GraphicsFrame[FrameSpaceBytes];

// Sets `bytes` of memory from `block` to zero. Only for memory that was zero when
// the program started: an array of static storage without an initializer, or the
// heap; cheap where the memory was never used.
void ClearMemory(void* block, std::size_t bytes);

// BIOS video.
void SetVideoMode(std::uint8_t mode);
void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
constexpr std::uint8_t HiddenCursorStart = 0x20;  // with end line 0: no cursor
constexpr std::uint8_t HiddenCursorEnd = 0x00;
void DisplayCombination(std::uint8_t* status, std::uint8_t* active_display);
void LoadPalette(const std::uint8_t* palette);  // all 256 DAC registers, six-bit values

// BIOS keyboard and the keyboard controller.
std::uint8_t ReadKey();  // waits; the scan code of the next queued key
bool KeyAvailable();
std::uint8_t ReadScanPort();  // port 60h: the latest byte the controller received

// VGA input status: waits for the start of the next vertical retrace to pass.
void WaitRetrace();

// The interrupt flag and the interrupt controller's mask register (port 21h).
void DisableInterrupts();
void EnableInterrupts();
std::uint8_t ReadInterruptMask();
void WriteInterruptMask(std::uint8_t mask);
constexpr std::uint8_t KeyboardLineBit = 0x02;

// DOS files, read-only, in the current directory. Failures are results.
bool OpenFile(const char* name, std::uint16_t* handle);
bool ReadFile(std::uint16_t handle, void* buffer, std::uint16_t count, std::uint16_t* bytes_read);
void CloseFile(std::uint16_t handle);

[[noreturn]] void ExitProgram(std::uint8_t return_code);

}  // namespace machine
