// Long games of random key presses and releases: every position stays within its
// limits, the flags are only ever set, and (under the sanitizers) nothing is written
// outside the frame space. KESH_RANDOM_PLAY_FRAMES sets the frames per seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "dispatch/program.h"
#include "game/game.h"
#include "game/game_state.h"
#include "machine/host.h"
#include "support/play.h"

namespace {

using kesh::GameState;

// Drives the game one frame at a time with random keys. StartPlay begins a game, KeyPress and
// KeyRelease hand key codes to the machine, and GameFrame then updates the global GameState, which
// is checked against fixed limits and a copy from the frame before.
long FramesPerSeed() {
  const char* text = std::getenv("KESH_RANDOM_PLAY_FRAMES");
  return text != nullptr ? std::atol(text) : 50000;
}

TEST(GameRandomPlay, StaysWithinItsLimits) {
  const std::uint8_t keys[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x49,       0x4F,
                               0x51, 0x39, 0x4C, 0x1E, 0x1C, 0xE0 & 0x7F};
  testing_support::RetraceTicks host;
  machine::AttachHost(&host);
  const long frames = FramesPerSeed();
  for (unsigned seed : {1u, 2u, 3u, 1996u}) {
    // Fixed seeds, with plain remainders instead of library distributions, give the same keys on
    // every run, so a reported seed and frame can be replayed.
    std::mt19937 random(seed);
    testing_support::StartPlay();
    // A new game every so often, so that destroyed ships do not end the interest.
    long next_restart = 20000;
    kesh::GameStateRecord previous = GameState;
    for (long frame = 0; frame < frames; ++frame) {
      if (frame == next_restart) {
        testing_support::StartPlay();
        // A new game starts with its flags clear, so the old copy would look like flags being
        // cleared.
        previous = GameState;
        next_restart += 5000 + static_cast<long>(random() % 20000);
      }
      const unsigned action = random() % 8;
      const std::uint8_t key = keys[random() % (sizeof keys)];
      // Of eight equally likely actions, three press, two release and three leave the keys alone.
      if (action < 3) {
        machine::KeyPress(key, 0);
      } else if (action < 5) {
        machine::KeyRelease(key);
      }
      ASSERT_FALSE(kesh::GameFrame()) << "no Esc was pressed";
      const kesh::GameStateRecord& g = GameState;
      ASSERT_GE(g.PlayerRow, 2) << seed << " frame " << frame;
      // The player is 19 rows by 25 columns, so row 181 ends at 199, the last visible row, and
      // column 293 ends at 317.
      ASSERT_LE(g.PlayerRow, 181);
      ASSERT_GE(g.PlayerCol, 2);
      ASSERT_LE(g.PlayerCol, 293);
      ASSERT_EQ(g.EnemyCol, 270);
      ASSERT_GE(g.EnemyRow, 40);
      ASSERT_LE(g.EnemyRow, 170);
      // The diagonal keys set two directions at once.
      ASSERT_LE(g.MoveUp + g.MoveDown + g.MoveLeft + g.MoveRight, 2);
      if (g.PlayerMissileLive) {
        // A missile starts 25 columns right of the ship, so the least is 2 + 25 = 27.
        ASSERT_GE(g.PlayerMissileCol, 27);
        ASSERT_LE(g.PlayerMissileCol, 316);
        ASSERT_GE(g.PlayerMissileRow, 10);
        ASSERT_LE(g.PlayerMissileRow, 189);
      }
      if (g.EnemyMissileLive) {
        ASSERT_GE(g.EnemyMissileCol, 3);
        ASSERT_LE(g.EnemyMissileCol, 261);
        ASSERT_GE(g.EnemyMissileRow, 2);
        ASSERT_LE(g.EnemyMissileRow, 181);
      }
      for (auto [now, before] : {std::pair{g.EnemyHit, previous.EnemyHit},
                                 std::pair{g.EnemyDestroyed, previous.EnemyDestroyed},
                                 std::pair{g.PlayerDestroyed, previous.PlayerDestroyed}}) {
        ASSERT_LE(now, 1);
        ASSERT_GE(now, before) << "a flag was cleared";
      }
      if (g.EnemyDestroyed) {
        ASSERT_EQ(g.EnemyHit, 1);
      }
      // This copies the record; g only refers to the global one, which the next frame changes.
      previous = g;
    }
  }
  machine::AttachHost(nullptr);
}

}  // namespace
