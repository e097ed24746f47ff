// The duel's rules, one routine per object, run once a frame by the frame loop.
// Each erases and redraws its own images.
#pragma once

namespace kesh {

void MovePlayer();
void MoveEnemy();  // patrols, and launches the enemy's shots through EnemyFire
void EnemyFire();
void MoveEnemyMissile();   // straight flight
void SteerEnemyMissile();  // homing flight, after the enemy's first hit
void MovePlayerMissile();

// Hit tests on a missile's position after its step.
bool PlayerMissileHitsEnemy();
bool EnemyMissileHitsPlayer();

}  // namespace kesh
