/*
 * Shows the briefing, then plays the duel one frame at a time and tells the dispatcher where to go
 * next. GameState carries everything between frames: MapKey turns a scan code into movement flags
 * or a shot, and GameFrame then runs the routines for whatever is still alive. Play runs with
 * interrupts off, so SetUpPlay must be paired with GiveBackTheKeyboard.
 */
#include "game/game.h"

#include <cstring>

#include "data/screens.h"
#include "game/combat.h"
#include "game/drawing.h"
#include "game/game_data.h"
#include "game/game_state.h"
#include "game/testing.h"
#include "machine/machine.h"
#include "reader_state/access_sequence.h"
#include "reader_state/activity.h"

namespace kesh {

GameStateRecord GameState = GameStartState;

namespace {

bool VgaPresent() {
  std::uint8_t status = 0, display = 0;
  machine::DisplayCombination(&status, &display);
  // Both values start at 0, so a call that leaves them alone counts as no VGA. With status 1Ah,
  // display 08h passes, while 05h and FFh fail.
  return status >= 0x1A && display >= 0x07 && display != 0xFF;
}

// Text mode and the keyboard go back to the BIOS; keys that a held key or a last
// press left in its queue are thrown away.
void GiveBackTheKeyboard() {
  machine::SetVideoMode(machine::TextMode);
  // A set mask bit silences its line; only the keyboard's is cleared, and the other lines keep
  // their setting.
  machine::WriteInterruptMask(machine::ReadInterruptMask() & ~machine::KeyboardLineBit);
  machine::EnableInterrupts();
  while (machine::KeyAvailable()) machine::ReadKey();
}

}  // namespace

void SetUpPlay() {
  machine::DisableInterrupts();
  machine::SetVideoMode(machine::GraphicsMode);
  LoadPalette();
  // The fill covers the whole frame, so it must come before the sprites.
  FillScreen(BackgroundColour);
  DrawSprite(PlayerSprite, PixelOffset(GameState.PlayerRow, GameState.PlayerCol));
  DrawSprite(EnemySprite, PixelOffset(GameState.EnemyRow, GameState.EnemyCol));
}

Handover RunGame() {
  machine::SetVideoMode(machine::TextMode);
  machine::SetCursorShape(machine::HiddenCursorStart, machine::HiddenCursorEnd);
  std::memcpy(machine::TextScreen, BriefingImage, sizeof BriefingImage);
  ReaderActivity = Activity::Briefing;
  if (machine::ReadKey() == BriefingExitKey) return Handover::StartShell;

  GameState = GameStartState;
  // Without a VGA the reward is given unplayed.
  if (!VgaPresent()) return Handover::ShowReward;

  SetUpPlay();
  ReaderActivity = Activity::Game;
  // Only Esc ends the loop. A destroyed ship does not, so the result is judged from the flags at
  // that moment, and losing both ships is no win.
  while (!GameFrame()) {
  }
  GiveBackTheKeyboard();
  const bool won = GameState.EnemyDestroyed && !GameState.PlayerDestroyed;
  return won ? Handover::ShowReward : Handover::StartShell;
}

bool GameFrame() {
  GameStateRecord& g = GameState;
  // Cleared each frame, so a direction lasts only while the port still reads its press code.
  g.MoveUp = g.MoveDown = g.MoveRight = g.MoveLeft = 0;
  const std::uint8_t code = machine::ReadScanPort();
  if (code == machine::scan::Esc) return true;
  MapKey(code);
  machine::WaitRetrace();
  if (!g.PlayerDestroyed) MovePlayer();
  if (!g.EnemyDestroyed) MoveEnemy();
  if (g.EnemyMissileLive) {
    if (g.EnemyHit) {
      SteerEnemyMissile();
    } else {
      MoveEnemyMissile();
    }
  }
  if (g.PlayerMissileLive) MovePlayerMissile();
  return false;
}

void MapKey(std::uint8_t code) {
  GameStateRecord& g = GameState;
  if (code == machine::scan::Right) {
    g.MoveRight = 1;
  } else if (code == machine::scan::Left) {
    g.MoveLeft = 1;
  } else if (code == machine::scan::Up) {
    g.MoveUp = 1;
  } else if (code == machine::scan::Down) {
    g.MoveDown = 1;
  } else if (code == machine::scan::PgUp) {
    g.MoveUp = 1;
    g.MoveRight = 1;
  } else if (code == machine::scan::Home) {
    g.MoveUp = 1;
    g.MoveLeft = 1;
  } else if (code == machine::scan::End) {
    g.MoveDown = 1;
    g.MoveLeft = 1;
  } else if (code == machine::scan::PgDn) {
    g.MoveDown = 1;
    g.MoveRight = 1;
  } else if (code == machine::scan::Space) {
    PlayerFire();
  }
  // Keypad 5, release codes and the E0h prefix match nothing.
}

void PlayerFire() {
  GameStateRecord& g = GameState;
  if (g.PlayerMissileLive) return;
  if (g.PlayerDestroyed) return;
  g.PlayerMissileLive = 1;
  // A player at row 100, column 40 fires from row 108, column 65, the position before this frame's
  // move.
  g.PlayerMissileRow = static_cast<std::uint16_t>(g.PlayerRow + 8);
  g.PlayerMissileCol = static_cast<std::uint16_t>(g.PlayerCol + 25);
  DrawSprite(PlayerMissileSprite, PixelOffset(g.PlayerMissileRow, g.PlayerMissileCol));
}

}  // namespace kesh
