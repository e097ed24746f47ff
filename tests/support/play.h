// Play without the headless host: every retrace simply passes, so frames run one by
// one, and a game starts as the briefing's key would start it on a VGA machine.
#pragma once

#include "dispatch/program.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/testing.h"
#include "machine/host.h"

namespace testing_support {

class RetraceTicks : public machine::Host {
 public:
  void AwaitKey() override { throw machine::ProgramEnd{3, false}; }
  void AwaitRetrace() override { machine::RefreshPassed(); }
};

// A freshly loaded program, the game's state reset and play set up.
inline void StartPlay() {
  machine::PowerOn();
  kesh::LoadProgram();
  kesh::GameState = kesh::GameStartState;
  kesh::SetUpPlay();
}

}  // namespace testing_support
