// BIOS video services over the two display memories and the DAC.
#include <cstring>

#include "machine/state.h"

namespace machine {

std::uint8_t TextScreen[TextScreenBytes];
std::uint8_t GraphicsFrame[FrameSpaceBytes];

namespace detail {

VideoState Video;

namespace {

// What the BIOS puts into the first 32 DAC registers on a mode set: the 16 standard
// colours, then a grey ramp. The rest stays black until the program loads its own.
constexpr std::uint8_t BiosColours[32][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}, {0, 0, 0},    {5, 5, 5},
    {8, 8, 8},    {11, 11, 11}, {14, 14, 14}, {17, 17, 17}, {20, 20, 20}, {24, 24, 24},
    {28, 28, 28}, {32, 32, 32}, {36, 36, 36}, {40, 40, 40}, {45, 45, 45}, {50, 50, 50},
    {56, 56, 56}, {63, 63, 63},
};

void LoadBiosColours() {
  std::memset(Video.dac, 0, sizeof Video.dac);
  std::memcpy(Video.dac, BiosColours, sizeof BiosColours);
}

void ClearTextScreen() {
  for (std::size_t i = 0; i < TextScreenBytes; i += 2) {
    TextScreen[i] = ' ';
    TextScreen[i + 1] = 0x07;
  }
}

}  // namespace

void ResetVideo() {
  Video.mode = TextMode;
  Video.cursor_start = 0x06;
  Video.cursor_end = 0x07;
  LoadBiosColours();
  ClearTextScreen();
  ClearMemory(GraphicsFrame, sizeof GraphicsFrame);
}

}  // namespace detail

using detail::Video;

void SetVideoMode(std::uint8_t mode) {
  Video.mode = mode;
  // A mode set also gives the cursor its default shape and reloads the BIOS colours.
  Video.cursor_start = 0x06;
  Video.cursor_end = 0x07;
  detail::LoadBiosColours();
  if (mode == GraphicsMode) {
    std::memset(GraphicsFrame, 0, sizeof GraphicsFrame);
  } else {
    detail::ClearTextScreen();
  }
}

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  Video.cursor_start = start_line;
  Video.cursor_end = end_line;
}

void DisplayCombination(std::uint8_t* status, std::uint8_t* active_display) {
  if (Video.vga_present) {
    *status = 0x1A;
    *active_display = 0x08;  // VGA with colour display
  } else {
    // An older BIOS does not know the function: the status stays as it was given.
    *status = 0x00;
    *active_display = 0xFF;
  }
}

void LoadPalette(const std::uint8_t* palette) {
  for (std::size_t i = 0; i < PaletteBytes; ++i) Video.dac[i] = palette[i] & 0x3F;
}

std::uint8_t VideoMode() {
  return Video.mode;
}
bool CursorHidden() {
  return (Video.cursor_start & 0x20) != 0;
}
std::uint8_t CursorStartLine() {
  return Video.cursor_start;
}
std::uint8_t CursorEndLine() {
  return Video.cursor_end;
}
const std::uint8_t* Dac() {
  return Video.dac;
}
void SetVgaPresent(bool present) {
  Video.vga_present = present;
}
bool VgaPresent() {
  return Video.vga_present;
}

}  // namespace machine
