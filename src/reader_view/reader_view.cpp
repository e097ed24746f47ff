#include "reader_view/reader_view.h"

#include "game/game_state.h"
#include "reader_state/activity.h"
#include "reader_state/menu_state.h"
#include "viewer/pager.h"

namespace view {
namespace {

Screen ScreenOf(kesh::Activity activity) {
  switch (activity) {
    case kesh::Activity::Menu:
      return Screen::Menu;
    case kesh::Activity::Pager:
      return Screen::Pager;
    case kesh::Activity::Briefing:
      return Screen::Briefing;
    case kesh::Activity::Game:
      return Screen::Game;
    case kesh::Activity::Reward:
      return Screen::Reward;
  }
  return Screen::Menu;
}

}  // namespace

ReaderView Current() {
  ReaderView view{};
  view.screen = ScreenOf(kesh::ReaderActivity);

  const kesh::MenuStateRecord& m = kesh::MenuState;
  view.menu.category = m.CurrentCategory;
  for (int i = 0; i < kesh::CategoryCount; ++i) view.menu.item[i] = m.CurrentItem[i];
  view.menu.sequence_progress = m.SequenceProgress;

  // The reader pages a text only on these two screens.
  const kesh::PagerVariables& p = kesh::Pager;
  view.pager.paging = view.screen == Screen::Pager || view.screen == Screen::Reward;
  view.pager.line_count = p.LineCount;
  view.pager.top_line = p.TopLine;
  view.pager.bottom_line = p.BottomLine;
  view.pager.text_pos = p.TextPos;
  view.pager.char_budget = p.CharBudget;
  view.pager.buffer = view.pager.paging ? kesh::PagedText() : nullptr;
  view.pager.text_end = view.pager.paging ? kesh::PagedTextEnd() : 0;

  const kesh::GameStateRecord& g = kesh::GameState;
  const GameVariable game[GameVariableCount] = {
      {"EnemyDestroyed", g.EnemyDestroyed},
      {"EnemyHit", g.EnemyHit},
      {"PlayerMissileLive", g.PlayerMissileLive},
      {"PlayerMissileRow", g.PlayerMissileRow},
      {"PlayerMissileCol", g.PlayerMissileCol},
      {"PlayerDestroyed", g.PlayerDestroyed},
      {"EnemyMissileLive", g.EnemyMissileLive},
      {"EnemyMissileRow", g.EnemyMissileRow},
      {"EnemyMissileCol", g.EnemyMissileCol},
      {"PlayerRow", g.PlayerRow},
      {"PlayerCol", g.PlayerCol},
      {"MoveUp", g.MoveUp},
      {"MoveDown", g.MoveDown},
      {"MoveRight", g.MoveRight},
      {"MoveLeft", g.MoveLeft},
      {"EnemyGoingDown", g.EnemyGoingDown},
      {"EnemyRow", g.EnemyRow},
      {"EnemyCol", g.EnemyCol},
  };
  for (int i = 0; i < GameVariableCount; ++i) view.game[i] = game[i];
  return view;
}

std::uint16_t GameValue(const ReaderView& reader, std::string_view name) {
  for (const GameVariable& variable : reader.game)
    if (variable.name != nullptr && name == variable.name) return variable.value;
  return 0;
}

const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::Menu:
      return "menu";
    case Screen::Pager:
      return "pager";
    case Screen::Briefing:
      return "briefing";
    case Screen::Game:
      return "game";
    case Screen::Reward:
      return "reward";
  }
  return "menu";
}

}  // namespace view
