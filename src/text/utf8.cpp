#include "text/utf8.h"

namespace kesh::utf8 {
namespace {

// How many bytes the character that `lead` starts takes; 0 for a byte that starts
// none. C0 and C1 could only start a second form of an ASCII character, F5 to FF one
// past U+10FFFF.
std::size_t LengthFrom(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF5 ? 4 : 0;
}

// Whether `second` may come second in the character that `lead` starts.
bool Follows(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;  // less: a second form of a shorter one
    case 0xED:
      return second >= 0x80 && second <= 0x9F;  // more: a surrogate
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;  // less: a second form
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;  // more: past U+10FFFF
    default:
      return (second & 0xC0) == 0x80;
  }
}

}  // namespace

void Append(char32_t ch, std::string* out) {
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

std::string Encode(char32_t ch) {
  std::string out;
  Append(ch, &out);
  return out;
}

std::size_t EncodedLength(char32_t ch) {
  return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

Decoded DecodeFirst(std::string_view text) {
  if (text.empty()) return {0, 0, true};
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = LengthFrom(lead);
  if (length == 0) return {};
  if (length == 1) return {lead, 1, false};
  char32_t ch = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == text.size()) return {0, 0, true};
    const auto next = static_cast<unsigned char>(text[k]);
    if (k == 1 ? !Follows(lead, next) : (next & 0xC0) != 0x80) return {};
    ch = (ch << 6) | (next & 0x3F);
  }
  return {ch, length, false};
}

std::u32string Decode(std::string_view text) {
  std::u32string chars;
  while (!text.empty()) {
    const Decoded decoded = DecodeFirst(text);
    chars += decoded.length == 0 ? U'\uFFFD' : decoded.character;
    text.remove_prefix(decoded.length == 0 ? 1 : decoded.length);
  }
  return chars;
}

bool Valid(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = DecodeFirst(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace kesh::utf8
