// The duel's rules on the game state and the frame: limits, patrol, launches,
// missile flight, both hit tests with their signed bounds, and what a hit changes.
#include <gtest/gtest.h>

#include <cstring>

#include "dispatch/program.h"
#include "game/combat.h"
#include "game/drawing.h"
#include "game/game.h"
#include "game/game_data.h"
#include "game/game_state.h"
#include "game/testing.h"
#include "machine/host.h"
#include "support/play.h"

namespace {

using kesh::GameState;

// The game state and the frame are global, so SetUp rebuilds both. Tests that loop over
// independent cases call it again to keep one case from affecting the next.
class Combat : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::PowerOn();
    kesh::LoadProgram();
    GameState = kesh::GameStartState;
    kesh::FillScreen(kesh::BackgroundColour);
  }
  // Sets all four movement requests at once, so none is left over from the previous case.
  static void Request(int up, int down, int right, int left) {
    GameState.MoveUp = static_cast<std::uint16_t>(up);
    GameState.MoveDown = static_cast<std::uint16_t>(down);
    GameState.MoveRight = static_cast<std::uint16_t>(right);
    GameState.MoveLeft = static_cast<std::uint16_t>(left);
  }
};

TEST_F(Combat, PlayerStopsAtItsLimitsOnEachAxisAlone) {
  struct Case {
    int row, col, up, down, right, left, want_row, want_col;
  } cases[] = {
      {2, 100, 1, 0, 0, 0, 2, 100},     {181, 100, 0, 1, 0, 0, 181, 100},
      {100, 2, 0, 0, 0, 1, 100, 2},     {100, 293, 0, 0, 1, 0, 100, 293},
      {2, 50, 1, 0, 1, 0, 2, 51},       {181, 293, 0, 1, 1, 0, 181, 293},
      {2, 2, 1, 0, 0, 1, 2, 2},         {3, 3, 1, 0, 0, 1, 2, 2},
      {180, 292, 0, 1, 1, 0, 181, 293}, {100, 100, 0, 0, 0, 0, 100, 100},
      {100, 100, 1, 0, 0, 1, 99, 99},   {100, 100, 0, 1, 1, 0, 101, 101},
  };
  // A call moves one pixel on each requested axis, within rows 2 to 181 and columns 2 to 293. An
  // axis at its limit doesn't hold back the other: from (2, 50), up and right gives (2, 51).
  for (const Case& c : cases) {
    GameState.PlayerRow = static_cast<std::uint16_t>(c.row);
    GameState.PlayerCol = static_cast<std::uint16_t>(c.col);
    Request(c.up, c.down, c.right, c.left);
    kesh::MovePlayer();
    EXPECT_EQ(GameState.PlayerRow, c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(GameState.PlayerCol, c.want_col) << c.row << "," << c.col;
  }
}

TEST_F(Combat, PlayerIsRedrawnEvenWhenItStandsStill) {
  // The frame is zeroed so that a nonzero pixel can only come from this call. The ship starts at
  // (100, 100), which puts the nose at (109, 124).
  std::memset(machine::GraphicsFrame, 0, machine::PictureBytes);
  kesh::MovePlayer();
  // The nose's tip: row 9, column 24 of the sprite.
  EXPECT_EQ(machine::GraphicsFrame[kesh::PixelOffset(109, 124)], 0x17);
}

TEST_F(Combat, EnemyPatrolsBetweenItsTurningRows) {
  std::vector<int> rows;
  GameState.PlayerRow = 2;  // far from any firing row
  // The enemy starts at row 150 going down: 20 frames to row 170, 130 up to row 40, 130 down
  // again, and 5 more to see past the second turn.
  for (int frame = 0; frame < 20 + 130 + 130 + 5; ++frame) {
    kesh::MoveEnemy();
    rows.push_back(GameState.EnemyRow);
    ASSERT_EQ(GameState.EnemyCol, 270);
  }
  EXPECT_EQ(rows[19], 170) << "the 20th frame reaches 170";
  EXPECT_EQ(rows[20], 169);
  EXPECT_EQ(rows[149], 40);
  EXPECT_EQ(rows[150], 41);
  EXPECT_EQ(rows[279], 170) << "a full cycle is 260 frames";
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_NE(rows[i], rows[i - 1]) << "never stands still";
  EXPECT_EQ(GameState.EnemyMissileLive, 0);
}

TEST_F(Combat, PatrollingEnemyFiresOnlyWhenLevelWithThePlayer) {
  // Its rows run 40 to 170, so a player above row 36 or below 166 is never fired at.
  for (int player_row : {2, 35, 167, 181}) {
    SetUp();
    GameState.PlayerRow = static_cast<std::uint16_t>(player_row);
    // 300 frames exceed the full cycle of 260, so the enemy passes every row of its patrol. Level
    // means four rows below the player's row: players at 35 and 167 would need rows 39 and 171,
    // just outside it.
    for (int frame = 0; frame < 300; ++frame) kesh::MoveEnemy();
    EXPECT_EQ(GameState.EnemyMissileLive, 0) << player_row;
  }
  SetUp();
  GameState.PlayerRow = 150;  // the enemy is level at row 154
  // Three frames take the enemy from 150 to 153 and the fourth to 154, where it fires. The missile
  // starts four rows below and nine columns left of the enemy: 154 + 4 = 158 and 270 - 9 = 261.
  for (int frame = 0; frame < 3; ++frame) kesh::MoveEnemy();
  EXPECT_EQ(GameState.EnemyRow, 153);
  EXPECT_EQ(GameState.EnemyMissileLive, 0);
  kesh::MoveEnemy();
  EXPECT_EQ(GameState.EnemyMissileLive, 1);
  EXPECT_EQ(GameState.EnemyMissileRow, 158);
  EXPECT_EQ(GameState.EnemyMissileCol, 261);
}

TEST_F(Combat, EnemyMissileFliesTheOddColumnsAndEndsAtColumnOne) {
  // With the player near the top, the missile at row 104 meets nothing and has to end at the left
  // edge.
  GameState.PlayerRow = 2;
  GameState.EnemyRow = 100;
  kesh::EnemyFire();
  std::vector<int> columns;
  // The launch column is 261 and each step takes off 2, giving 259, 257 and so on down to 1: 130
  // steps. The loop ends only because the missile is retired there.
  while (GameState.EnemyMissileLive) {
    kesh::MoveEnemyMissile();
    columns.push_back(GameState.EnemyMissileCol);
  }
  EXPECT_EQ(columns.front(), 259);
  EXPECT_EQ(columns.back(), 1);
  EXPECT_EQ(columns.size(), 130u);
  // Drawn and erased at column 1 in the same step: nothing of it stays.
  for (int r = 104; r < 107; ++r) {
    for (int c = 0; c < 12; ++c)
      EXPECT_EQ(machine::GraphicsFrame[320 * r + c], kesh::BackgroundColour);
  }
}

TEST_F(Combat, PlayerMissileFromTheRightLimitEndsInItsFirstStep) {
  // The missile starts 25 columns right of the ship, at 318. Its first step of 2 reaches 320, one
  // past the last visible column.
  GameState.PlayerCol = 293;
  kesh::PlayerFire();
  EXPECT_EQ(GameState.PlayerMissileCol, 318);
  kesh::MovePlayerMissile();
  EXPECT_EQ(GameState.PlayerMissileCol, 320);
  EXPECT_EQ(GameState.PlayerMissileLive, 0);
}

TEST_F(Combat, EnemyMissileHitsTheStillPlayerAtItsEntryColumn) {
  GameState.EnemyMissileLive = 1;
  GameState.EnemyMissileRow = 108;
  // The step comes before the hit test. From 129 the missile is tested at 127, still too far
  // right, and then at 125, the ship's column 100 plus 25.
  GameState.EnemyMissileCol = 129;
  kesh::MoveEnemyMissile();
  EXPECT_EQ(GameState.PlayerDestroyed, 0);
  kesh::MoveEnemyMissile();
  EXPECT_EQ(GameState.EnemyMissileCol, 125);
  EXPECT_EQ(GameState.PlayerDestroyed, 1);
  EXPECT_EQ(GameState.EnemyMissileLive, 0);
  // The explosion's top-left pixel at (102, 123): its row 0 has C at column 3.
  EXPECT_EQ(machine::GraphicsFrame[kesh::PixelOffset(102, 126)], 0x1F);
}

// In the case names T and L are the target's row and column. On a row edge the column must lie
// within a range; between the edges only certain columns count as a hit. The bounds must be
// signed: a ship at row 2 has its upper edge at -1, which as an unsigned 16-bit value would be
// 65,535 and exclude every visible row.
TEST_F(Combat, HitTestsDecideByRowEdgeFirstThenByColumn) {
  struct Case {
    const char* what;
    bool player_missile;
    int target_row, target_col, row, col;
    bool hit;
  } cases[] = {
      {"row T+24 at column L-9 misses", true, 100, 270, 124, 261, false},
      {"row T+23 at column L-9 hits", true, 100, 270, 123, 261, true},
      {"row edge T+25, column in range", true, 100, 270, 125, 280, true},
      {"row edge T+25, column L+24 out of range", true, 100, 270, 125, 294, false},
      {"row edge T-3 decides: column L+24 misses", true, 100, 270, 97, 294, false},
      {"row edge T-3, column L-9", true, 100, 270, 97, 261, true},
      {"inside both ranges, no listed column", true, 100, 270, 110, 270, false},
      {"far column L+24", true, 100, 270, 110, 294, true},
      {"far column L+25", true, 100, 270, 110, 295, true},
      {"enemy missile at L+25", false, 100, 100, 108, 125, true},
      {"enemy missile at L+24", false, 100, 100, 108, 124, true},
      {"enemy missile at L-11 beyond", false, 100, 100, 108, 89, true},
      {"enemy missile below T+19", false, 100, 100, 120, 125, false},
      {"ship at row 2, missile level: row range from -1", false, 2, 100, 2, 125, true},
      {"ship at row 2, missile at row 0", false, 2, 100, 0, 124, true},
      {"ship at column 5, row edge T-3, column 3", false, 100, 5, 97, 3, true},
      {"ship at column 5, row edge T+19, column 30", false, 100, 5, 119, 30, true},
      {"ship at column 5, row edge T+19, column 31", false, 100, 5, 119, 31, false},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.player_missile) {
      GameState.EnemyRow = static_cast<std::uint16_t>(c.target_row);
      GameState.EnemyCol = static_cast<std::uint16_t>(c.target_col);
      GameState.PlayerMissileRow = static_cast<std::uint16_t>(c.row);
      GameState.PlayerMissileCol = static_cast<std::uint16_t>(c.col);
      // The hit test is called directly, without a step, so the listed position is exactly the one
      // tested.
      EXPECT_EQ(kesh::PlayerMissileHitsEnemy(), c.hit) << c.what;
    } else {
      GameState.PlayerRow = static_cast<std::uint16_t>(c.target_row);
      GameState.PlayerCol = static_cast<std::uint16_t>(c.target_col);
      GameState.EnemyMissileRow = static_cast<std::uint16_t>(c.row);
      GameState.EnemyMissileCol = static_cast<std::uint16_t>(c.col);
      EXPECT_EQ(kesh::EnemyMissileHitsPlayer(), c.hit) << c.what;
    }
  }
}

TEST_F(Combat, StoppedEnemyIsCrossedByAMissileLaunchedInsideItsColumns) {
  GameState.EnemyHit = 1;
  GameState.EnemyRow = 100;
  GameState.PlayerMissileLive = 1;
  GameState.PlayerMissileRow = 110;
  // From 266 the missile steps through 268 to 292 without meeting a deciding column, and its row
  // 110 is no row edge. It hits at 294, the enemy's column 270 plus 24. EnemyHit is already set,
  // so this hit destroys.
  GameState.PlayerMissileCol = 266;  // launched from a player at column 241
  std::vector<int> columns;
  while (GameState.PlayerMissileLive) {
    kesh::MovePlayerMissile();
    columns.push_back(GameState.PlayerMissileCol);
  }
  EXPECT_EQ(columns.back(), 294);
  EXPECT_EQ(GameState.EnemyDestroyed, 1);
}

TEST_F(Combat, PatrollingEnemyMovingUpOntoAMissileIsHitByTheRowEdge) {
  GameState.EnemyGoingDown = 0;
  GameState.EnemyRow = 104;
  GameState.PlayerRow = 2;
  // The enemy must move first. At row 104 its upper edge is 101 and a missile at row 100 would
  // pass above it; at 103 the edge is exactly 100.
  kesh::MoveEnemy();
  ASSERT_EQ(GameState.EnemyRow, 103);
  GameState.PlayerMissileLive = 1;
  GameState.PlayerMissileRow = 100;  // EnemyRow - 3
  GameState.PlayerMissileCol = 268;  // none of the four columns after its step
  kesh::MovePlayerMissile();
  EXPECT_EQ(GameState.EnemyHit, 1);
}

TEST_F(Combat, FirstHitStopsTheEnemyAndTurnsItsFireHoming) {
  GameState.PlayerRow = 2;
  GameState.EnemyRow = 100;
  // The flag is set directly, without a missile. The player at row 2 is far from level, so a
  // patrolling enemy would not fire here.
  GameState.EnemyHit = 1;
  const std::uint16_t row = GameState.EnemyRow;
  kesh::MoveEnemy();
  EXPECT_EQ(GameState.EnemyRow, row) << "stopped";
  EXPECT_EQ(GameState.EnemyMissileLive, 1) << "fires at once when none is in flight";
  EXPECT_EQ(GameState.EnemyMissileRow, 104);
}

TEST_F(Combat, HomingMissileLevelsWithTheShipsTopRowInItsTenthFrame) {
  GameState.EnemyHit = 1;
  GameState.PlayerRow = 100;
  GameState.EnemyMissileLive = 1;
  GameState.EnemyMissileRow = 110;
  GameState.EnemyMissileCol = 261;
  // Each call moves the missile one row towards the ship's top row: 110 to 100 takes ten. The call
  // after the loop shows that it then stays level instead of stepping past.
  for (int frame = 1; frame <= 10; ++frame) {
    kesh::SteerEnemyMissile();
    EXPECT_EQ(GameState.EnemyMissileRow, 110 - frame);
  }
  kesh::SteerEnemyMissile();
  EXPECT_EQ(GameState.EnemyMissileRow, 100);
}

TEST_F(Combat, SecondHitDestroysAndAThirdOnlyExplodesAgain) {
  for (int hit = 1; hit <= 3; ++hit) {
    // A hit ends the missile, so each pass launches a new one. Its step from 259 to 261 brings it
    // to the enemy's column 270 minus 9, with row 160 inside the row range of an enemy at 150.
    GameState.PlayerMissileLive = 1;
    GameState.PlayerMissileRow = 160;
    GameState.PlayerMissileCol = 259;
    kesh::MovePlayerMissile();
    // EnemyHit is a flag and not a count, so it stays 1; the second hit is recorded in
    // EnemyDestroyed.
    EXPECT_EQ(GameState.EnemyHit, 1);
    EXPECT_EQ(GameState.EnemyDestroyed, hit >= 2 ? 1 : 0);
    EXPECT_EQ(GameState.PlayerMissileLive, 0);
  }
}

TEST_F(Combat, ExplosionAboveTheTopGoesIntoTheHiddenOffsets) {
  GameState.EnemyMissileLive = 1;
  GameState.PlayerRow = 6;
  GameState.PlayerCol = 30;
  GameState.EnemyMissileRow = 3;  // PlayerRow - 3: a row edge
  // The missile steps to column 52, and the explosion is drawn six rows above and two columns left
  // of it, at (-3, 50). That offset is -3 * 320 + 50 = -910, which wraps in 16 bits to 65,536 -
  // 910 = 64,626, beyond the 64,000 visible pixels.
  GameState.EnemyMissileCol = 54;
  kesh::MoveEnemyMissile();
  ASSERT_EQ(GameState.PlayerDestroyed, 1);
  // Drawn from row -3, column 50: its first row at 64,626 onwards.
  EXPECT_EQ(machine::GraphicsFrame[64626 + 3], 0x1F);
}

TEST_F(Combat, NoShotWhileAMissileFliesOrAfterTheShipIsLost) {
  kesh::PlayerFire();
  ASSERT_EQ(GameState.PlayerMissileLive, 1);
  // Moved away from the launch column, 125, so that a second launch would show as a changed
  // column.
  GameState.PlayerMissileCol = 200;
  kesh::PlayerFire();
  EXPECT_EQ(GameState.PlayerMissileCol, 200);
  // With no missile in flight, only the lost ship can be what prevents the shot.
  GameState.PlayerMissileLive = 0;
  GameState.PlayerDestroyed = 1;
  kesh::PlayerFire();
  EXPECT_EQ(GameState.PlayerMissileLive, 0);
}

TEST_F(Combat, AfterTheEnemyIsDestroyedItsLastMissileCanStillWin) {
  testing_support::RetraceTicks host;
  machine::AttachHost(&host);
  // With the enemy already destroyed, the missile must still fly and home by itself. It starts at
  // row 104, four rows below the ship's top row.
  GameState.EnemyHit = GameState.EnemyDestroyed = 1;
  GameState.EnemyMissileLive = 1;
  GameState.EnemyMissileRow = 104;
  GameState.EnemyMissileCol = 141;
  const std::uint16_t enemy_row = GameState.EnemyRow;
  // Scan code 0x4D is the right arrow, so the ship moves towards the missile and they meet sooner
  // than the missile's own steps would bring it.
  machine::KeyPress(0x4D, 0);  // the player still moves
  for (int frame = 0; frame < 20 && !GameState.PlayerDestroyed; ++frame)
    EXPECT_FALSE(kesh::GameFrame());
  EXPECT_EQ(GameState.PlayerDestroyed, 1) << "the homing missile in flight hit";
  EXPECT_GT(GameState.PlayerCol, 100);
  EXPECT_EQ(GameState.EnemyRow, enemy_row);
  // 300 frames are more than twice the 130 steps of a full flight, so a new launch would have time
  // to appear. GameFrame keeps returning false even with both ships destroyed.
  for (int frame = 0; frame < 300; ++frame) EXPECT_FALSE(kesh::GameFrame());
  EXPECT_EQ(GameState.EnemyMissileLive, 0) << "the destroyed enemy launches nothing more";
  // The host is a local object, so it must be detached before the test returns. The checks above
  // are all EXPECTs, which carry on after a failure and so still reach this line.
  machine::AttachHost(nullptr);
}

}  // namespace
