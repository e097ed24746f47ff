// Drawing on the 320x200 frame: sprites drawn and erased by their shape, the whole
// picture filled, the palette loaded. No clipping: offsets wrap at 65,536.
#pragma once

#include <cstdint>

namespace kesh {

// A Sprite record: width and height (16 bits each, little-endian), then width x
// height palette indices, row by row; index 0 is transparent.
using Sprite = std::uint8_t;

constexpr std::uint8_t BackgroundColour = 0x2D;

std::uint16_t PixelOffset(std::uint16_t row, std::uint16_t column);
void DrawSprite(const Sprite* sprite, std::uint16_t offset);
void EraseSprite(const Sprite* sprite, std::uint16_t offset, std::uint8_t colour);
void FillScreen(std::uint8_t colour);
void LoadPalette();

}  // namespace kesh
