#include "hosts/common/printable.h"

#include <cstdint>

namespace hosts {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, with its code
// point; 0 when the first byte starts none (a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF, a sequence cut short).
std::size_t DecodeUtf8(std::string_view text, std::uint32_t* code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  // The lead byte gives the length, its own bits of the value and the least value
  // that needs that length.
  struct Form {
    std::uint8_t first_lead, last_lead, value_bits;
    std::size_t length;
    std::uint32_t lowest;
  };
  static constexpr Form Forms[] = {
      {0xC2, 0xDF, 0x1F, 2, 0x80}, {0xE0, 0xEF, 0x0F, 3, 0x800}, {0xF0, 0xF4, 0x07, 4, 0x10000}};
  const Form* form = nullptr;
  for (const Form& f : Forms) {
    if (lead >= f.first_lead && lead <= f.last_lead) form = &f;
  }
  if (form == nullptr) return 0;
  const std::size_t length = form->length;
  const std::uint32_t lowest = form->lowest;
  std::uint32_t value = lead & form->value_bits;
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code_point = value;
  return length;
}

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
    std::uint32_t code_point = 0;
    std::size_t length = DecodeUtf8(rest, &code_point);
    const bool escaped = length == 0 || Escaped(code_point);
    if (length == 0) length = 1;
    const std::size_t width = escaped ? EscapeCharacters * length : code_point == '\\' ? 2 : 1;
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
