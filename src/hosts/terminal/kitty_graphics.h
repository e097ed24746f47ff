// One picture kept in a terminal that speaks the terminal graphics protocol: sent
// whole once and stretched over its cells, then brought up to date by replacing the
// areas that changed. Each payload is packed with zlib where the pictures module is
// at hand, and goes as it is where it is not: the protocol takes both, so the game
// still shows, only in more bytes.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/pictures/pictures_module.h"
#include "hosts/terminal/picture_changes.h"
#include "hosts/terminal/picture_placement.h"

namespace hosts {

// The image number the picture is kept under.
constexpr int KittyImageId = 1302;

// Sends the `width` x `height` picture (rows of red, green, blue) and shows it at
// `place`; the cursor stays where it was. The terminal answers nothing. `packer`
// packs the payload; null (or failing) sends it as it is.
std::string KittyShow(const std::uint8_t* rgb, int width, int height, const PicturePlacement& place,
                      const PicturesModule* packer);

// Replaces `area` of the picture shown with the same area of `rgb`, a whole picture
// `width` pixels wide.
std::string KittyReplace(const std::uint8_t* rgb, int width, const Area& area,
                         const PicturesModule* packer);

// Takes the picture off the screen and out of the terminal's memory.
std::string KittyRemove();

}  // namespace hosts
