// A bitmap font as a TrueType font, each pixel a square of outline, for the page's
// text view: the glyphs look as the VGA draws them at any size, and a cell is exactly
// half an em wide and an em high, so that box drawing joins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct BitmapGlyph {
  char32_t character;              // the Unicode character it draws
  std::vector<std::uint8_t> rows;  // 16 rows of 8 pixels, bit 7 leftmost
};

// The font file's bytes, named `family`.
std::string TrueTypeFont(const std::string& family, const std::vector<BitmapGlyph>& glyphs);

}  // namespace tools
