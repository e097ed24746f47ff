// The byte that the reward text's bytes are XORed with. Used by the build step that
// prepares the stored block and by ShowReward; nothing else may know it.
#pragma once

#include <cstdint>

namespace kesh {

constexpr std::uint8_t ScrambleKey = 0xA7;

}  // namespace kesh
