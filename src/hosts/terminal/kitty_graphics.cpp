#include "hosts/terminal/kitty_graphics.h"

#include <vector>

#include "hosts/terminal/base64.h"

namespace hosts {
namespace {

// The protocol's largest piece of payload in one escape code.
constexpr std::size_t ChunkBytes = 4096;

// The command with its keys, its payload cut into pieces as the protocol asks.
std::string Command(const std::string& keys, const std::string& payload) {
  std::string out;
  std::size_t at = 0;
  do {
    const std::size_t piece = std::min(ChunkBytes, payload.size() - at);
    const bool last = at + piece >= payload.size();
    out += "\x1b_G";
    out += at == 0 ? keys + "," : std::string();
    out += last ? "q=2,m=0;" : "q=2,m=1;";
    out.append(payload, at, piece);
    out += "\x1b\\";
    at += piece;
  } while (at < payload.size());
  return out;
}

// The payload as the protocol carries it, base64, and the key that says how it was
// packed: zlib by `packer`, or where that is null or fails, not at all.
struct KittyPayload {
  std::string keys;  // ",o=z" or empty
  std::string base64;
};

KittyPayload PayloadOf(const std::uint8_t* bytes, std::size_t size, const PicturesModule* packer) {
  std::vector<std::uint8_t> packed;
  if (packer != nullptr && packer->zlib_pack(bytes, size, &packed))
    return {",o=z", Base64(packed.data(), packed.size())};
  return {"", Base64(bytes, size)};
}

}  // namespace

std::string KittyShow(const std::uint8_t* rgb, int width, int height, const PicturePlacement& place,
                      const PicturesModule* packer) {
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  const KittyPayload payload = PayloadOf(rgb, size, packer);
  const std::string keys =
      "a=T,i=" + std::to_string(KittyImageId) + ",f=24" + payload.keys +
      ",s=" + std::to_string(width) + ",v=" + std::to_string(height) +
      ",c=" + std::to_string(place.columns) + ",r=" + std::to_string(place.rows) +
      ",X=" + std::to_string(place.offset_x) + ",Y=" + std::to_string(place.offset_y) + ",C=1";
  // Placed at the cursor, which is put back afterwards.
  return "\x1b"
         "7\x1b[" +
         std::to_string(place.row + 1) + ";" + std::to_string(place.column + 1) + "H" +
         Command(keys, payload.base64) +
         "\x1b"
         "8";
}

std::string KittyReplace(const std::uint8_t* rgb, int width, const Area& area,
                         const PicturesModule* packer) {
  std::vector<std::uint8_t> part;
  part.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 3);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* row = rgb + (static_cast<std::size_t>(y) * width + area.x) * 3;
    part.insert(part.end(), row, row + static_cast<std::size_t>(area.width) * 3);
  }
  const KittyPayload payload = PayloadOf(part.data(), part.size(), packer);
  // Frame 1 is the picture itself; its pixels are overwritten, not blended.
  const std::string keys = "a=f,i=" + std::to_string(KittyImageId) + ",r=1,X=1,f=24" +
                           payload.keys + ",x=" + std::to_string(area.x) +
                           ",y=" + std::to_string(area.y) + ",s=" + std::to_string(area.width) +
                           ",v=" + std::to_string(area.height);
  return Command(keys, payload.base64);
}

std::string KittyRemove() {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(KittyImageId) + ",q=2\x1b\\";
}

}  // namespace hosts
