/*
 * Moves the ship, the enemy and their missiles through the shared GameState and decides the hits.
 * A step erases the sprite at its old place, changes the coordinates and draws it again, so the
 * stored position must match the picture when a step begins. MoveEnemy launches shots through
 * EnemyFire, and both enemy flights end in FinishEnemyMissileStep. Hits are left as flags in
 * GameState: one destroys the player, two the enemy.
 */
#include "game/combat.h"

#include "game/drawing.h"
#include "game/game_data.h"
#include "game/game_state.h"
#include "game/testing.h"

namespace kesh {
namespace {

constexpr int PlayerTopRow = 2, PlayerBottomRow = 181;
constexpr int PlayerLeftColumn = 2, PlayerRightColumn = 293;
constexpr int EnemyTurnsUpAt = 170, EnemyTurnsDownAt = 40;
constexpr int MissileSpeed = 2;
constexpr int PlayerMissileEndsAt = 317;  // column, after a step
constexpr int EnemyMissileEndsAt = 2;

void Draw(const Sprite* sprite, std::uint16_t row, std::uint16_t column) {
  DrawSprite(sprite, PixelOffset(row, column));
}

void Erase(const Sprite* sprite, std::uint16_t row, std::uint16_t column) {
  EraseSprite(sprite, PixelOffset(row, column), BackgroundColour);
}

void Explode(std::uint16_t missile_row, std::uint16_t missile_column) {
  Draw(ExplosionSprite, static_cast<std::uint16_t>(missile_row - 6),
       static_cast<std::uint16_t>(missile_column - 2));
}

// Both hit tests: a row edge decides alone; otherwise one of four columns decides
// by the row range. Every value is signed: bounds near the edges go negative.
struct HitShape {
  int row_edges[2];
  int column_first, column_last;  // after a row-edge match
  int columns[4];
  int row_first, row_last;  // after a column match
};

// Tests the border of a box, not its inside. With the enemy at row 100, column 250, the row edges
// are 97 and 125 and the columns 241, 242, 274 and 275: a missile at row 110, column 242 hits, but
// at column 260 it does not. On an edge row the column list is not consulted, so row 97, column
// 274 misses.
bool Hits(int r, int c, const HitShape& shape) {
  if (r == shape.row_edges[0] || r == shape.row_edges[1]) {
    return c >= shape.column_first && c <= shape.column_last;
  }
  for (int column : shape.columns) {
    if (c == column) return r >= shape.row_first && r <= shape.row_last;
  }
  return false;
}

// The end test, the hit test and the hit, shared by both kinds of enemy flight.
void FinishEnemyMissileStep() {
  GameStateRecord& g = GameState;
  Draw(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
  // The end test comes first, so a missile at the left edge disappears without a hit test.
  if (g.EnemyMissileCol <= EnemyMissileEndsAt) {
    g.EnemyMissileLive = 0;
    Erase(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
    return;
  }
  if (!EnemyMissileHitsPlayer()) return;
  g.PlayerDestroyed = 1;
  g.EnemyMissileLive = 0;
  // Erased before the explosion is drawn, as erasing afterwards could cut the missile's shape out
  // of it.
  Erase(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
  Explode(g.EnemyMissileRow, g.EnemyMissileCol);
}

}  // namespace

bool PlayerMissileHitsEnemy() {
  const GameStateRecord& g = GameState;
  const int t = g.EnemyRow, l = g.EnemyCol;
  // The columns stand in neighbouring pairs because a missile moves 2 columns a step: it can jump
  // over one of a pair but not both.
  const HitShape shape = {{t - 3, t + 25}, l - 9, l + 23, {l - 9, l - 8, l + 25, l + 24},
                          t - 3,           t + 23};
  return Hits(g.PlayerMissileRow, g.PlayerMissileCol, shape);
}

bool EnemyMissileHitsPlayer() {
  const GameStateRecord& g = GameState;
  const int t = g.PlayerRow, l = g.PlayerCol;
  const HitShape shape = {{t - 3, t + 19}, l - 10, l + 25, {l + 25, l + 24, l - 10, l - 11},
                          t - 3,           t + 19};
  return Hits(g.EnemyMissileRow, g.EnemyMissileCol, shape);
}

void MovePlayer() {
  GameStateRecord& g = GameState;
  Erase(PlayerSprite, g.PlayerRow, g.PlayerCol);
  // Opposite moves cancel out. The result is unsigned, so a net step up or left must not exceed 2,
  // the lowest row and column, or it wraps to a huge value and ends at the opposite limit.
  std::uint16_t row = static_cast<std::uint16_t>(g.PlayerRow - g.MoveUp + g.MoveDown);
  std::uint16_t column = static_cast<std::uint16_t>(g.PlayerCol + g.MoveRight - g.MoveLeft);
  if (row < PlayerTopRow + 1) row = PlayerTopRow;
  if (row > PlayerBottomRow - 1) row = PlayerBottomRow;
  if (column < PlayerLeftColumn + 1) column = PlayerLeftColumn;
  if (column > PlayerRightColumn - 1) column = PlayerRightColumn;
  g.PlayerRow = row;
  g.PlayerCol = column;
  Draw(PlayerSprite, g.PlayerRow, g.PlayerCol);
}

void MoveEnemy() {
  GameStateRecord& g = GameState;
  // Once hit, the enemy stops patrolling and asks for a new shot on every call.
  if (g.EnemyHit) {
    EnemyFire();
    return;
  }
  Erase(EnemySprite, g.EnemyRow, g.EnemyCol);
  const std::uint16_t row =
      static_cast<std::uint16_t>(g.EnemyGoingDown == 1 ? g.EnemyRow + 1 : g.EnemyRow - 1);
  // Turning works by equality, so the enemy must start between rows 40 and 170 and move one row at
  // a time. The turning row itself is still drawn: 169, 170, 169.
  if (row == EnemyTurnsUpAt) {
    g.EnemyGoingDown = 0;
  } else if (row == EnemyTurnsDownAt) {
    g.EnemyGoingDown = 1;
  }
  g.EnemyRow = row;
  // With the player at row 50, the rows compared below meet at 59 when the enemy is at row 54.
  Draw(EnemySprite, g.EnemyRow, g.EnemyCol);
  // Level with the player: the enemy's gun row meets the player's middle row.
  if (g.EnemyRow + 5 == g.PlayerRow + 9) EnemyFire();
}

// Does nothing while a missile is in flight, so callers may ask as often as they like.
void EnemyFire() {
  GameStateRecord& g = GameState;
  if (g.EnemyMissileLive) return;
  g.EnemyMissileLive = 1;
  g.EnemyMissileRow = static_cast<std::uint16_t>(g.EnemyRow + 4);
  g.EnemyMissileCol = static_cast<std::uint16_t>(g.EnemyCol - 9);
  Draw(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
}

void MoveEnemyMissile() {
  GameStateRecord& g = GameState;
  Erase(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
  // Does not pass below 0: a missile still flying after a step is at column 3 or more, as
  // FinishEnemyMissileStep ends it at 2 or less.
  g.EnemyMissileCol = static_cast<std::uint16_t>(g.EnemyMissileCol - MissileSpeed);
  FinishEnemyMissileStep();
}

// Shifts at most one row for every 2 columns, so over 40 columns the missile can correct its
// height by 20 rows at most.
void SteerEnemyMissile() {
  GameStateRecord& g = GameState;
  Erase(EnemyMissileSprite, g.EnemyMissileRow, g.EnemyMissileCol);
  g.EnemyMissileCol = static_cast<std::uint16_t>(g.EnemyMissileCol - MissileSpeed);
  // Homes in on the ship's top row, not its middle.
  if (g.PlayerRow > g.EnemyMissileRow) {
    ++g.EnemyMissileRow;
  } else if (g.PlayerRow < g.EnemyMissileRow) {
    --g.EnemyMissileRow;
  }
  FinishEnemyMissileStep();
}

void MovePlayerMissile() {
  GameStateRecord& g = GameState;
  Erase(PlayerMissileSprite, g.PlayerMissileRow, g.PlayerMissileCol);
  g.PlayerMissileCol = static_cast<std::uint16_t>(g.PlayerMissileCol + MissileSpeed);
  Draw(PlayerMissileSprite, g.PlayerMissileRow, g.PlayerMissileCol);
  if (g.PlayerMissileCol >= PlayerMissileEndsAt) {
    g.PlayerMissileLive = 0;
    Erase(PlayerMissileSprite, g.PlayerMissileRow, g.PlayerMissileCol);
    return;
  }
  if (!PlayerMissileHitsEnemy()) return;
  // Must come before EnemyHit is set: the first hit only marks the enemy, and swapping the lines
  // would make that hit destroy it.
  if (g.EnemyHit) g.EnemyDestroyed = 1;
  g.EnemyHit = 1;
  g.PlayerMissileLive = 0;
  Erase(PlayerMissileSprite, g.PlayerMissileRow, g.PlayerMissileCol);
  Explode(g.PlayerMissileRow, g.PlayerMissileCol);
}

}  // namespace kesh
