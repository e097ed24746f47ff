/*
 * Converts between code points and UTF-8 bytes, and judges single bytes of a sequence. DecodeUtf8
 * steps through its text by the length Utf8Length reads from each lead byte. Utf8Follows narrows
 * the second byte for the leads where the plain continuation range would let in too much.
 */
#include "hosts/terminal/utf8.h"

namespace hosts {

void AppendUtf8(char32_t ch, std::string* out) {
  char bytes[4];
  std::size_t n = 0;
  if (ch < 0x80) {
    bytes[n++] = static_cast<char>(ch);
  } else if (ch < 0x800) {
    // The lead byte holds the bits above the low six: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the
    // bytes C3 A9.
    bytes[n++] = static_cast<char>(0xC0 | (ch >> 6));
    bytes[n++] = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (ch >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (ch >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | (ch & 0x3F));
  }
  out->append(bytes, n);
}

int Utf8Length(unsigned char lead) {
  // C0 and C1 could only start a second form of an ASCII character, F5 to F7 one past
  // U+10FFFF.
  if (lead < 0x80) return 1;
  // Continuation bytes, 80 to BF, end here too, so they never count as a start.
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF5 ? 4 : 0;
}

bool Utf8Follows(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;  // less: a second form of a shorter one
    case 0xED:
      return second >= 0x80 && second <= 0x9F;  // more: a surrogate
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;  // more: past U+10FFFF
    default:
      return (second & 0xC0) == 0x80;
  }
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = Utf8Length(lead);
    // A sequence cut off by the end of the text gives U+FFFD for its lead and, one byte at a time,
    // for each continuation byte left.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      chars += U'\uFFFD';
      ++i;
      continue;
    }
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    chars += ch;
    i += static_cast<std::size_t>(length);
  }
  return chars;
}

}  // namespace hosts
