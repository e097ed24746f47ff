// The game's stored images and colours, built from src/data/sprites.txt and
// src/data/palette.txt.
#pragma once

#include <cstdint>

namespace kesh {

extern const std::uint8_t PlayerSprite[479];        // 25 x 19, nose to the right
extern const std::uint8_t EnemySprite[579];         // 23 x 25, gun to the left
extern const std::uint8_t PlayerMissileSprite[31];  // 9 x 3
extern const std::uint8_t EnemyMissileSprite[34];   // 10 x 3
extern const std::uint8_t ExplosionSprite[160];     // 12 x 13
extern const std::uint8_t Palette[768];             // 256 x (red, green, blue), 0 to 63

}  // namespace kesh
