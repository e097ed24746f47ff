// The duel's rules, one routine per object, run once a frame by the frame loop.
// Each erases and redraws its own images.
#pragma once

namespace kesh {

void MovePlayer();
void MoveEnemy();          // patrols, and launches the enemy's shots
void MoveEnemyMissile();   // straight flight
void SteerEnemyMissile();  // homing flight, after the enemy's first hit
void MovePlayerMissile();

}  // namespace kesh
