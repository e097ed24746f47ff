// The PC's text character set (code page 437) and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>

namespace kesh::data {

// Unicode character that each of the 256 codes shows as on a PC screen. Code 00h
// is the NUL, which the display shows as a blank; FFh is the no-break space.
extern const char32_t Cp437ToUnicode[256];

// The code whose glyph is this Unicode character, or -1 when the character set has
// none. U+0000 to U+001F are not accepted: only their pictures map to 01h to 1Fh.
int UnicodeToCp437(char32_t ch);

// Appends, in UTF-8, the glyph that a cell holding `code` shows; the NUL shows as a
// blank.
void AppendGlyph(std::uint8_t code, std::string* out);

}  // namespace kesh::data
