#include "hosts/common/hints.h"

namespace hosts {

std::string_view Hint(view::Screen screen, HintStyle style) {
  switch (screen) {
    case view::Screen::Menu:
      if (style.touch) return "Tap a category · tap an item to read it";
      return style.mouse ? "←→ category · ↑↓ item · Enter or click: read · Esc quit"
                         : "←→ category · ↑↓ item · Enter read · Esc quit";
    case view::Screen::Pager:
    case view::Screen::Reward:
      if (style.touch) return "Swipe to scroll · fling to page · Back to the menu";
      return style.reader_keys ? "↑↓ j k line · PgUp PgDn b Space page · Home End g G · Esc q back"
                               : "↑↓ line · PgUp PgDn page · Home End start, end · Esc back";
    case view::Screen::Briefing:
      return style.touch ? "Tap or type a key to start · V goes back"
                         : "Any key starts · V goes back";
    case view::Screen::Game:
      return style.touch ? "Pad moves · Fire shoots · Leave ends the game" : "Esc leaves the game";
  }
  return {};
}

}  // namespace hosts
