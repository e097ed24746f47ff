/*
 * Draws sprites straight into machine::GraphicsFrame, 320 bytes to a row and one byte to a pixel.
 * A sprite is its width and height as 16-bit words, low byte first, then its pixels row by row,
 * where 0 is transparent. Drawing and erasing share WalkSprite, so an erase touches exactly the
 * pixels that a draw of the same sprite at the same offset set.
 */
#include "game/drawing.h"

#include "game/game_data.h"
#include "machine/machine.h"

namespace kesh {
namespace {

constexpr std::uint16_t FrameWidth = 320;

std::uint16_t Word(const Sprite* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Walks the sprite's pixels with their frame offsets; where a pixel is non-zero the
// frame byte gets `paint(pixel)`.
template <typename Paint>
void WalkSprite(const Sprite* sprite, std::uint16_t offset, Paint paint) {
  const std::uint16_t width = Word(sprite);
  const std::uint16_t height = Word(sprite + 2);
  const std::uint8_t* pixel = sprite + 4;
  std::uint16_t o = offset;
  for (std::uint16_t y = 0; y < height; ++y) {
    for (std::uint16_t x = 0; x < width; ++x, ++pixel, ++o) {
      if (*pixel != 0) machine::GraphicsFrame[o] = paint(*pixel);
    }
    // Goes from the end of one sprite row to the start of the next: after 20 pixels the step is
    // 300. Nothing is clipped, so a sprite reaching past column 319 would run on into the next
    // row.
    o = static_cast<std::uint16_t>(o + FrameWidth - width);
  }
}

}  // namespace

// Row 181, column 293 gives 320 * 181 + 293 = 58213, which still fits in 16 bits.
std::uint16_t PixelOffset(std::uint16_t row, std::uint16_t column) {
  return static_cast<std::uint16_t>(FrameWidth * row + column);
}

void DrawSprite(const Sprite* sprite, std::uint16_t offset) {
  WalkSprite(sprite, offset, [](std::uint8_t pixel) { return pixel; });
}

void EraseSprite(const Sprite* sprite, std::uint16_t offset, std::uint8_t colour) {
  WalkSprite(sprite, offset, [colour](std::uint8_t) { return colour; });
}

void FillScreen(std::uint8_t colour) {
  for (std::size_t i = 0; i < machine::PictureBytes; ++i) machine::GraphicsFrame[i] = colour;
}

void LoadPalette() {
  machine::LoadPalette(Palette);
}

}  // namespace kesh
