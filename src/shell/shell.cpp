#include "shell/shell.h"

#include <cstring>

#include "data/screens.h"
#include "machine/machine.h"
#include "reader_state/access_sequence.h"
#include "reader_state/activity.h"
#include "reader_state/menu_state.h"
#include "shell/menu_screen.h"
#include "viewer/article_loader.h"
#include "viewer/pager.h"

namespace kesh {

namespace {

enum class MenuOutcome : std::uint8_t { Repaint, SequenceComplete };

void PaintMenu() {
  ReaderActivity = Activity::Menu;
  std::memcpy(machine::TextScreen, MenuImage, sizeof MenuImage);
  RestoreBar();
  HighlightCategory();
  DrawItemList();
  HighlightItem();
}

void RedrawCategory() {
  RestoreBar();
  HighlightCategory();
  ClearItemArea();
  DrawItemList();
  HighlightItem();
}

void RedrawItem() {
  DrawItemList();
  HighlightItem();
}

std::uint8_t& CurrentItemEntry() {
  return MenuState.CurrentItem[MenuState.CurrentCategory - 1];
}

MenuOutcome MenuLoop() {
  for (;;) {
    const std::uint8_t scan = machine::ReadKey();
    if (scan == machine::scan::Esc) {
      machine::SetVideoMode(machine::TextMode);
      machine::ExitProgram(0);
    } else if (scan == machine::scan::Left) {
      MenuState.CurrentCategory =
          MenuState.CurrentCategory == 1 ? CategoryCount : MenuState.CurrentCategory - 1;
      RedrawCategory();
    } else if (scan == machine::scan::Right) {
      MenuState.CurrentCategory =
          MenuState.CurrentCategory == CategoryCount ? 1 : MenuState.CurrentCategory + 1;
      RedrawCategory();
    } else if (scan == machine::scan::Up) {
      std::uint8_t& item = CurrentItemEntry();
      item = item == 1 ? ItemsPerCategory : item - 1;
      RedrawItem();
    } else if (scan == machine::scan::Down) {
      std::uint8_t& item = CurrentItemEntry();
      item = item == ItemsPerCategory ? 1 : item + 1;
      RedrawItem();
    } else if (scan == machine::scan::Enter) {
      OpenCurrentItem();
      return MenuOutcome::Repaint;
    } else if (AdvanceSequence(scan)) {
      return MenuOutcome::SequenceComplete;
    }
  }
}

}  // namespace

Handover StartShell() {
  machine::SetVideoMode(machine::TextMode);
  machine::SetCursorShape(machine::HiddenCursorStart, machine::HiddenCursorEnd);
  return ShowMenu();
}

Handover ShowMenu() {
  for (;;) {
    PaintMenu();
    if (MenuLoop() == MenuOutcome::SequenceComplete) return Handover::RunGame;
  }
}

void OpenCurrentItem() {
  if (!LoadArticle()) return;
  ReaderActivity = Activity::Pager;
  ViewText(ArticleBuffer, ArticleTextEnd);
}

bool AdvanceSequence(std::uint8_t scan_code) {
  // A key that breaks the sequence only resets it; it is not tried again as key 1.
  if (scan_code == AccessSequence[MenuState.SequenceProgress]) {
    if (MenuState.SequenceProgress == 4) {
      MenuState.SequenceProgress = 0;
      return true;
    }
    ++MenuState.SequenceProgress;
  } else {
    MenuState.SequenceProgress = 0;
  }
  return false;
}

}  // namespace kesh
