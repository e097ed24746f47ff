#include "hosts/terminal/utf8.h"

namespace hosts {

void AppendUtf8(char32_t ch, std::string* out) {
  char bytes[4];
  std::size_t n = 0;
  if (ch < 0x80) {
    bytes[n++] = static_cast<char>(ch);
  } else if (ch < 0x800) {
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
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = Utf8Length(lead);
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
      chars += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    chars += ch;
    i += static_cast<std::size_t>(length);
  }
  return chars;
}

}  // namespace hosts
