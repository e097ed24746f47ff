// Bytes as base64 (RFC 4648, with its padding), as terminals take the data of
// pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hosts {

std::string Base64(const std::uint8_t* bytes, std::size_t size);

}  // namespace hosts
