/*
 * Chooses a hint in two layers: one by screen and style alone, and one for a whole reader that
 * first asks how the game stands and falls back to the screen's hint while no ship is down. What
 * comes back is a view of a string literal, so it stays valid for the whole run and the caller has
 * nothing to keep alive.
 */
#include "hosts/common/hints.h"

namespace hosts {

std::string_view Hint(view::Screen screen, HintStyle style) {
  switch (screen) {
    case view::Screen::Menu:
      // Touch is tested first, so on a touch screen the find and mouse settings change nothing.
      if (style.touch) return "Tap a category · tap an item to read it";
      if (style.find) {
        return style.mouse ? "←→ category · ↑↓ item · Enter or click: read · / find · Esc quit"
                           : "←→ category · ↑↓ item · Enter read · / find · Esc quit";
      }
      return style.mouse ? "←→ category · ↑↓ item · Enter or click: read · Esc quit"
                         : "←→ category · ↑↓ item · Enter read · Esc quit";
    case view::Screen::Pager:
    case view::Screen::Reward:
      if (style.touch) return "Swipe to scroll · fling to page · Back to the menu";
      // The reward text is no article: nothing to search there.
      if (style.find && style.reader_keys && screen == view::Screen::Pager)
        return "↑↓ j k line · PgUp PgDn b Space page · Home End g G · / n N find · Esc q back";
      return style.reader_keys ? "↑↓ j k line · PgUp PgDn b Space page · Home End g G · Esc q back"
                               : "↑↓ line · PgUp PgDn page · Home End start, end · Esc back";
    case view::Screen::Briefing:
      return style.touch ? "Tap or type a key to start · V goes back"
                         : "Any key starts · V goes back";
    case view::Screen::Game:
      return style.touch ? "Pad moves · Fire shoots · Leave ends the game" : "Esc leaves the game";
  }
  // Reached only by a value with no case above; the hint is then empty.
  return {};
}

GameOutcome OutcomeOf(const view::ReaderView& reader) {
  // The flags are read in play only. Elsewhere the answer is Playing, which the reader's Hint
  // takes as nothing to add.
  if (reader.screen != view::Screen::Game) return GameOutcome::Playing;
  const bool player = view::GameValue(reader, "PlayerDestroyed") != 0;
  const bool enemy = view::GameValue(reader, "EnemyDestroyed") != 0;
  // The player's flag is looked at first, but the enemy's still counts: both set gives BothDown,
  // so no reward is promised for a shared loss.
  if (player) return enemy ? GameOutcome::BothDown : GameOutcome::PlayerDown;
  return enemy ? GameOutcome::EnemyDown : GameOutcome::Playing;
}

std::string_view Hint(const view::ReaderView& reader, HintStyle style) {
  switch (OutcomeOf(reader)) {
    case GameOutcome::Playing:
      break;
    case GameOutcome::PlayerDown:
      return style.touch ? "Hit. Leave ends the game" : "Hit. Esc leaves";
    case GameOutcome::BothDown:
      return style.touch ? "Both ships down: no reward. Leave ends the game"
                         : "Both ships down: no reward. Esc leaves";
    case GameOutcome::EnemyDown:
      return style.touch ? "Enemy down. Leave for your reward" : "Enemy down. Esc for your reward";
  }
  return Hint(reader.screen, style);
}

}  // namespace hosts
