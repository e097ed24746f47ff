// A TextBuffer: the line count (16 bits, little-endian: the number of CR bytes in the
// text) followed by the text, with CR LF line ends. It has no length field and no
// terminator; whoever holds one also knows where its text ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kesh {

constexpr std::size_t TextStart = 2;  // offset of the first text byte
constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::uint8_t Tab = 0x09;

inline std::uint16_t StoredLineCount(const std::uint8_t* buffer) {
  return static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8));
}

inline void StoreLineCount(std::uint8_t* buffer, std::uint16_t count) {
  buffer[0] = static_cast<std::uint8_t>(count & 0xFF);
  buffer[1] = static_cast<std::uint8_t>(count >> 8);
}

}  // namespace kesh
