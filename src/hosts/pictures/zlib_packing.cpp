/*
 * Packs bytes into one zlib stream through a buffer sized for the worst case.
 */
#include "hosts/pictures/zlib_packing.h"

#include <zlib.h>

namespace hosts {

bool ZlibPack(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>* packed) {
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  packed->resize(packed_size);
  if (compress2(packed->data(), &packed_size, bytes, static_cast<uLong>(size), Z_BEST_SPEED) !=
      Z_OK) {
    packed->clear();
    return false;
  }
  // compress2 has replaced the bound with the stream's real length.
  packed->resize(packed_size);
  return true;
}

}  // namespace hosts
