// Steps of the game that tests drive one by one. The game itself reaches them only
// through RunGame and the combat routines.
#pragma once

namespace kesh {

// The entry's steps after the display check: interrupts off, mode 13h, the palette,
// the background and both ships at their places.
void SetUpPlay();

// The enemy's shot, which MoveEnemy decides on.
void EnemyFire();

// Hit tests on a missile's position after its step.
bool PlayerMissileHitsEnemy();
bool EnemyMissileHitsPlayer();

}  // namespace kesh
