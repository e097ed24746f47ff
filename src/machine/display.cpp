#include "machine/display.h"

#include <algorithm>
#include <cstring>

#include "data/font.h"
#include "machine/host.h"

namespace machine {

const std::uint8_t TextColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

std::uint8_t SixBitToEightBit(std::uint8_t v) {
  // Adding 31, about half the divisor, rounds to the nearest: 32 gives 8191 / 63 = 130, not 129.
  // The input must not pass 63, since 64 would give 259 and wrap to 3.
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

namespace {

constexpr int Columns = kesh::ScreenColumns, Rows = kesh::ScreenRows, CellWidth = 9,
              CellHeight = 16;

// The line-graphics range: the VGA repeats the eighth pixel column into the ninth
// so that horizontal lines join up across cells.
bool ExtendsIntoNinthColumn(std::uint8_t character) {
  return character >= 0xC0 && character <= 0xDF;
}

void RenderText(const std::uint8_t* cells, Picture& picture, int first_row, int end_row) {
  picture.width = TextPictureWidth;
  picture.height = TextPictureHeight;
  // Four pixels of a glyph's line for each of the sixteen ways they can be lit, in the
  // colours of the attribute they were last made for: cells mostly share theirs with
  // the cell before.
  std::uint8_t quads[16][12];
  int quads_attribute = -1;
  for (int row = first_row; row < end_row; ++row) {
    for (int column = 0; column < Columns; ++column) {
      const std::uint8_t character = cells[kesh::RowBytes * row + 2 * column];
      const std::uint8_t attribute = cells[kesh::RowBytes * row + 2 * column + 1];
      const std::uint8_t* foreground = TextColours[attribute & 15];
      const std::uint8_t* background = TextColours[attribute >> 4];
      if (attribute != quads_attribute) {
        quads_attribute = attribute;
        for (unsigned lit = 0; lit < 16; ++lit) {
          for (int x = 0; x < 4; ++x) {
            std::memcpy(quads[lit] + 3 * x, lit & (8u >> x) ? foreground : background, 3);
          }
        }
      }
      const bool ninth_repeats = ExtendsIntoNinthColumn(character);
      const std::uint8_t* glyph = kesh::data::VgaFont[character];
      for (int line = 0; line < CellHeight; ++line) {
        const unsigned bits = glyph[line];
        std::uint8_t* out =
            picture.rgb + 3 * ((row * CellHeight + line) * TextPictureWidth + column * CellWidth);
        std::memcpy(out, quads[bits >> 4], 12);
        std::memcpy(out + 12, quads[bits & 15], 12);
        std::memcpy(out + 24, ninth_repeats && (bits & 1) ? foreground : background, 3);
      }
    }
  }
}

void RenderGraphics(Picture& picture) {
  picture.width = GraphicsPictureWidth;
  picture.height = GraphicsPictureHeight;
  std::uint8_t colours[256][3];
  const std::uint8_t* dac = Dac();
  for (int entry = 0; entry < 256; ++entry) {
    // Converting the palette once here saves doing it for each pixel.
    for (int k = 0; k < 3; ++k) colours[entry][k] = SixBitToEightBit(dac[3 * entry + k]);
  }
  for (std::size_t i = 0; i < PictureBytes; ++i) {
    std::memcpy(picture.rgb + 3 * i, colours[GraphicsFrame[i]], 3);
  }
}

}  // namespace

void RenderDisplay(Picture& picture) {
  if (VideoMode() == GraphicsMode) {
    std::memset(picture.rgb, 0, sizeof picture.rgb);
    RenderGraphics(picture);
  } else {
    RenderText(TextScreen, picture, 0, Rows);  // every pixel of the picture
  }
}

void RenderTextRows(const std::uint8_t* cells, Picture& picture, int first_row, int end_row) {
  RenderText(cells, picture, std::max(first_row, 0), std::min(end_row, Rows));
}

}  // namespace machine
