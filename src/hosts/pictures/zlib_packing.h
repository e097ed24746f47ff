// Bytes packed as one zlib stream, the form the terminal graphics protocol takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hosts {

// Packed for speed: a picture goes out at every refresh. False when zlib fails.
bool ZlibPack(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>* packed);

}  // namespace hosts
