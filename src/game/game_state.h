// All the game's variables. Every field is set afresh when a game starts.
#pragma once

#include <cstdint>

namespace kesh {

struct GameStateRecord {
  std::uint8_t EnemyDestroyed;     // the enemy has taken its second hit
  std::uint8_t EnemyHit;           // the enemy has taken its first hit
  std::uint8_t PlayerMissileLive;  // the player's missile is in flight
  std::uint16_t PlayerMissileRow;
  std::uint16_t PlayerMissileCol;
  std::uint8_t PlayerDestroyed;   // the player's ship has been hit
  std::uint8_t EnemyMissileLive;  // the enemy's missile is in flight
  std::uint16_t EnemyMissileRow;
  std::uint16_t EnemyMissileCol;
  std::uint16_t PlayerRow;
  std::uint16_t PlayerCol;
  std::uint16_t MoveUp;  // this frame's direction requests, 0 or 1
  std::uint16_t MoveDown;
  std::uint16_t MoveRight;
  std::uint16_t MoveLeft;
  std::uint8_t EnemyGoingDown;  // 1: patrolling down (rows increasing), 0: up
  std::uint16_t EnemyRow;
  std::uint16_t EnemyCol;
};

extern GameStateRecord GameState;

constexpr GameStateRecord GameStartState = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 1, 150, 270,
};

}  // namespace kesh
