// The VGA's scan-out: the picture the display shows from the machine's current mode,
// memory and DAC.
#pragma once

#include <cstdint>

namespace machine {

constexpr int TextPictureWidth = 720, TextPictureHeight = 400;
constexpr int GraphicsPictureWidth = 320, GraphicsPictureHeight = 200;

// Rows of width * 3 bytes, red, green, blue; bytes past the picture stay zero. Big
// enough for either mode, so keep it off the stack.
struct Picture {
  int width;
  int height;
  std::uint8_t rgb[720 * 400 * 3];
};

// Text mode (anything but 13h): 80x25 cells of 9x16 pixels, blink off so that
// attribute bit 7 gives a bright background, no cursor. Mode 13h: 320x200 through
// the DAC.
void RenderDisplay(Picture& picture);
// Text rows [first_row, end_row) of a text-mode picture of 80x25 `cells` (4000
// bytes, the text screen or a host's own copy of it), as RenderDisplay shows them,
// the rest of the picture as it was: all 25 rows for a whole picture, or only those
// that changed for a host that keeps it.
void RenderTextRows(const std::uint8_t* cells, Picture& picture, int first_row, int end_row);

// A six-bit DAC value as an 8-bit colour component, 0 -> 0 and 63 -> 255.
std::uint8_t SixBitToEightBit(std::uint8_t v);

// The 16 text colours as the VGA's attribute controller and BIOS DAC give them.
extern const std::uint8_t TextColours[16][3];

}  // namespace machine
