/*
 * Puts the reader's shared state back to its starting values, then passes control between shell,
 * game and reward view. Each of the three returns the Handover that names its successor, and the
 * loop has no exit of its own.
 */
#include "dispatch/program.h"

#include <cstring>

#include "game/game.h"
#include "game/game_state.h"
#include "game/reward.h"
#include "machine/machine.h"
#include "reader_state/activity.h"
#include "reader_state/menu_state.h"
#include "shell/shell.h"
#include "viewer/article_loader.h"
#include "viewer/pager.h"
#include "viewer/text_buffer.h"

namespace kesh {

void LoadProgram() {
  MenuState = InitialMenuState;
  ReaderActivity = Activity::Menu;
  machine::ClearMemory(ArticleBuffer, sizeof ArticleBuffer);
  ArticleTextEnd = TextStart;
  // The literal is 12 bytes with its NUL, so the array must not be larger than that.
  std::memcpy(ArticleFileName, "article.R_R", sizeof ArticleFileName);
  Pager = PagerVariables{};
  GameState = GameStartState;
  std::memcpy(RewardBlock, StoredRewardBlock, RewardBlockBytes);
}

void RunReader() {
  Handover next = Handover::StartShell;
  for (;;) {
    if (next == Handover::StartShell) {
      next = StartShell();
    } else if (next == Handover::RunGame) {
      next = RunGame();
    } else {
      next = ShowReward();
    }
  }
}

}  // namespace kesh
