/*
 * Turns each three bytes into four digits of six bits, filling out a short last group with '='.
 */
#include "hosts/terminal/base64.h"

namespace hosts {

std::string Base64(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // The exact length, rounded up to whole groups: 4 bytes give 6 / 3 * 4 = 8.
  text.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    const std::uint32_t b0 = bytes[i];
    const std::uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0;
    const std::uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0;
    const std::uint32_t group = b0 << 16 | b1 << 8 | b2;
    text += Digits[group >> 18 & 63];
    text += Digits[group >> 12 & 63];
    // A lone last byte 0x4D gives "TQ==": zero bits complete its second digit.
    text += i + 1 < size ? Digits[group >> 6 & 63] : '=';
    text += i + 2 < size ? Digits[group & 63] : '=';
  }
  return text;
}

}  // namespace hosts
