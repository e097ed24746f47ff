/*
 * Turns outside text into something one terminal line can hold: it decodes one character at a time
 * and copies it, doubles it if it is a backslash, or spells its bytes as hex escapes. A running
 * count of printed characters, not of bytes, is held against the limit.
 */
#include "hosts/common/printable.h"

#include <cstdint>

#include "text/utf8.h"

namespace hosts {
namespace {

// Characters that a terminal acts on instead of showing, or that change the order
// or the lines of the text around them.
bool Escaped(std::uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) || code_point == 0x061C ||
         code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x2028 && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

void AppendEscape(std::string* out, std::uint8_t byte) {
  static constexpr char Hex[] = "0123456789abcdef";
  *out += "\\x";
  *out += Hex[byte >> 4];
  *out += Hex[byte & 0x0F];
}

}  // namespace

std::string Printable(std::string_view outside_text, std::size_t max_characters) {
  constexpr std::size_t EscapeCharacters = 4;  // \xNN
  std::string out;
  std::size_t characters = 0;
  std::size_t at = 0;
  while (at < outside_text.size()) {
    const std::string_view rest = outside_text.substr(at);
    const kesh::utf8::Decoded decoded = kesh::utf8::DecodeFirst(rest);
    const std::uint32_t code_point = decoded.character;
    std::size_t length = decoded.length;
    const bool escaped = length == 0 || Escaped(code_point);
    // A byte that does not decode is escaped alone, and the next round starts at the byte after
    // it, so the loop moves on even in broken input.
    if (length == 0) length = 1;
    // U+009B is the two bytes C2 9B and prints as \xc2\x9b, so it counts as 8.
    const std::size_t width = escaped ? EscapeCharacters * length : code_point == '\\' ? 2 : 1;
    // Tested before anything is added, so an escape goes out whole or not at all.
    if (characters + width > max_characters) {
      out += "…";
      return out;
    }
    if (escaped) {
      for (std::size_t i = 0; i < length; ++i)
        AppendEscape(&out, static_cast<std::uint8_t>(rest[i]));
    } else if (code_point == '\\') {
      out += "\\\\";
    } else {
      out += rest.substr(0, length);
    }
    characters += width;
    at += length;
  }
  return out;
}

}  // namespace hosts
